/*
 * Asks for files and folders through the Qt dialogs, or answers from a queue once setNextFiles()
 * has switched test mode on. Saving, opening and folder choice draw on the same queue, so answers
 * must be queued in the order the dialogs will come. The mode lasts until clearTestState().
 */
#include "common/forms/FileChoice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
struct TestAnswers
{
    bool on = false;
    std::deque<QString> answers;
    QString lastProposed;
};
TestAnswers& test()
{
    static TestAnswers t;
    return t;
}
} // namespace

namespace FileChoice {

namespace {
QString nextAnswer()
{
    // A used-up queue reads as a cancelled dialog, so a test never blocks on a real one.
    if (test().answers.empty())
        return {};
    QString a = test().answers.front();
    test().answers.pop_front();
    return a;
}
} // namespace

QString
save(QWidget* parent, const QString& title, const QString& suggested, const QString& filter, QString* selectedFilter)
{
    const QString start = proposed(suggested);
    if (test().on) {
        test().lastProposed = start;
        // The filter "A (*.a);;B (*.b)" gives "A (*.a)".
        if (selectedFilter)
            *selectedFilter = filter.section(QStringLiteral(";;"), 0, 0);
        return nextAnswer();
    }
    return QFileDialog::getSaveFileName(parent, title, start, filter, selectedFilter);
}

QString open(QWidget* parent, const QString& title, const QString& filter)
{
    if (test().on)
        return nextAnswer();
    return QFileDialog::getOpenFileName(parent, title, startFolder(), filter);
}

QString folder(QWidget* parent, const QString& title, const QString& start)
{
    if (test().on)
        return nextAnswer();
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// An absolute path in suggested comes back unchanged, because QDir::filePath() joins only relative
// names.
QString proposed(const QString& suggested) { return QDir(startFolder()).filePath(suggested); }

QString lastProposed() { return test().lastProposed; }

void setNextFiles(std::deque<QString> answers)
{
    // Set even for an empty queue: every dialog then counts as cancelled.
    test().on = true;
    test().answers = std::move(answers);
}

void clearTestState() { test() = TestAnswers {}; }

} // namespace FileChoice
