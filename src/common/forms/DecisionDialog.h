#pragma once

#include "common/Answer.h"

#include <QDialog>

#include <deque>

class QPlainTextEdit;
class QPushButton;

// "decision": the yes/no question every destructive command asks. No close box; the answer is
// Fail unless the confirm button (Alt+X, F12) is used.
class DecisionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DecisionDialog(const QString& question, QWidget* parent = nullptr);
    Answer answer() const { return m_answer; }

    // Opens the dialog modally and returns its answer.
    static Answer ask(QWidget* parent, const QString& question);

    // Tests: answers given in advance are used, in order, instead of showing the dialog; the
    // questions are kept for inspection.
    static void setNextAnswers(std::deque<Answer> answers);
    static QStringList askedQuestions();
    static void clearTestState();

protected:
    void reject() override; // Esc and the window manager cannot answer

private:
    Answer m_answer = Answer::Fail;
};
