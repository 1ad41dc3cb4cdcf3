/*
 * Asks where to save a file, through the platform's dialog or, once setNextFiles() has been
 * called, from a queue of prepared answers; clearTestState() returns to the dialog.
 */
#include "common/forms/FileChoice.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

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

namespace FileChoice {

QString
save(QWidget* parent, const QString& title, const QString& suggested, const QString& filter, QString* selectedFilter)
{
    if (test().on) {
        // "A (*.a);;B (*.b)" yields "A (*.a)".
        if (selectedFilter)
            *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
        // A used-up queue counts as a cancelled dialog.
        if (test().answers.empty())
            return {};
        QString a = test().answers.front();
        test().answers.pop_front();
        return a;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a known documents folder the suggestion is passed on as it is.
    const QString start = documents.isEmpty() ? suggested : QDir(documents).filePath(suggested);
    return QFileDialog::getSaveFileName(parent, title, start, filter, selectedFilter);
}

void setNextFiles(std::deque<QString> answers)
{
    test().on = true;
    test().answers = std::move(answers);
}

void clearTestState() { test() = TestAnswers {}; }

} // namespace FileChoice
