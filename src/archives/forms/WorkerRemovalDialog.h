#pragma once

#include <QDialog>

// "eliminaturnista": what deleting a worker leaves behind, with the choice of excluding the worker
// instead. No close box; Enter and Esc keep the worker as he is.
class WorkerRemovalDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { Keep, Delete, Exclude };

    // `canExclude` false: the worker is excluded already and the choice is not offered.
    WorkerRemovalDialog(const QString& text, bool canExclude, QWidget* parent = nullptr);
    Choice choice() const { return m_choice; }

    static Choice ask(QWidget* parent, const QString& text, bool canExclude);

protected:
    void reject() override; // Esc keeps the worker

private:
    Choice m_choice = Choice::Keep;
};
