/*
 * Puts a question with a confirm and a cancel button and turns the click into an Answer. ask()
 * normally runs the dialog modally and reads the answer it stored. Once setNextAnswers() has been
 * called, ask() shows nothing, records the question and takes the next queued answer, until
 * clearTestState(). Queue, questions and switch are shared by the whole process.
 */
#include "common/forms/DecisionDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
std::deque<Answer>& nextAnswers()
{
    static std::deque<Answer> a;
    return a;
}
QStringList& asked()
{
    static QStringList q;
    return q;
}
bool& testMode()
{
    static bool on = false;
    return on;
}
} // namespace

DecisionDialog::DecisionDialog(const QString& question, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("decision"));
    setWindowTitle(QStringLiteral("ATTENZIONE !!!"));
    setModal(true);

    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("message"));
    text->setReadOnly(true);
    text->setFocusPolicy(Qt::NoFocus);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The leading line break is the blank line that the height below allows for.
    text->setPlainText(QLatin1Char('\n') + question);
    // As wide as the longest line of the question (within reason), so it reads unbroken.
    int longest = 0;
    for (const QString& line : question.split(QLatin1Char('\n')))
        longest = qMax(longest, text->fontMetrics().horizontalAdvance(line));
    const int margins = 2 * text->frameWidth() + 2 * int(text->document()->documentMargin()) + 12;
    // Kept between 380 and 720: a need of 300 gives 380, 500 stays 500, and 900 gives 720.
    text->setMinimumWidth(qBound(380, longest + margins, 720));
    // Tall enough for the blank line and the question, not the empty page of a text editor.
    const int lines = int(question.count(QLatin1Char('\n'))) + 2;
    // A question with one line break counts 1 + 2 = 3 lines: its own two and the blank one. Short
    // questions still get 110.
    text->setFixedHeight(qMax(110, lines * text->fontMetrics().lineSpacing() + margins + 12));

    auto* confirm = new QPushButton(QStringLiteral("Alt+&X"), this);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setToolTip(QStringLiteral("Conferma"));
    auto* cancel = new QPushButton(QStringLiteral("Alt+&A"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setToolTip(QStringLiteral("Annulla"));
    cancel->setDefault(true); // Enter alone never confirms a destructive command
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_answer = Answer::Success;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_answer = Answer::Fail;
        // done() closes the dialog directly; reject() is overridden to do nothing, so calling it
        // here would leave the dialog open.
        done(QDialog::Rejected);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

void DecisionDialog::reject()
{
    // No answer without a button: Esc does nothing here.
}

Answer DecisionDialog::ask(QWidget* parent, const QString& question)
{
    if (testMode()) {
        asked() << question;
        // With the queue used up the answer is Fail, and the question has already been recorded.
        if (nextAnswers().empty())
            return Answer::Fail;
        const Answer a = nextAnswers().front();
        nextAnswers().pop_front();
        return a;
    }
    DecisionDialog dialog(question, parent);
    // The result of exec() is not needed: the buttons store the answer, which starts as Fail.
    dialog.exec();
    return dialog.answer();
}

void DecisionDialog::setNextAnswers(std::deque<Answer> answers)
{
    // An empty queue switches test mode on as well, and every question then gets Fail. Questions
    // recorded earlier are kept.
    testMode() = true;
    nextAnswers() = std::move(answers);
}

QStringList DecisionDialog::askedQuestions() { return asked(); }

void DecisionDialog::clearTestState()
{
    testMode() = false;
    nextAnswers().clear();
    asked().clear();
}
