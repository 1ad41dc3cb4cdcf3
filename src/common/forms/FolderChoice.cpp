/*
 * Asks for a folder through the Qt dialog, or takes the next queued answer while test mode is on;
 * the queue is its own, apart from that of FileChoice.
 */
#include "common/forms/FolderChoice.h"

#include <QFileDialog>

namespace {
struct TestAnswers
{
    bool on = false;
    std::deque<QString> answers;
};
TestAnswers& test()
{
    static TestAnswers t;
    return t;
}
} // namespace

namespace FolderChoice {

QString choose(QWidget* parent, const QString& title, const QString& start)
{
    if (test().on) {
        // Out of answers means cancelled, not a real dialog.
        if (test().answers.empty())
            return {};
        QString a = test().answers.front();
        test().answers.pop_front();
        return a;
    }
    return QFileDialog::getExistingDirectory(parent, title, start);
}

void setNextFolders(std::deque<QString> answers)
{
    test().on = true;
    test().answers = std::move(answers);
}

void clearTestState() { test() = TestAnswers {}; }

} // namespace FolderChoice
