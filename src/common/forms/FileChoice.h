#pragma once

#include <QString>

#include <deque>

class QWidget;

// Every file or folder a form asks the user for: the platform's dialogs, or answers given in advance
// by a test ("" stands for a cancelled dialog), taken in turn by whichever dialog comes next.
namespace FileChoice {
// The chosen file; empty when the user cancelled. suggested is a file name in the user's documents
// folder; filter as QFileDialog takes it ("Foglio di calcolo (*.xlsx)"). selectedFilter, when given,
// receives the filter chosen (a test's answer gets the first one).
QString save(QWidget* parent,
    const QString& title,
    const QString& suggested,
    const QString& filter,
    QString* selectedFilter = nullptr);
// The file chosen to read from; empty when the user cancelled. The dialog starts in startFolder().
QString open(QWidget* parent, const QString& title, const QString& filter);
// The folder chosen; empty when the user cancelled. The dialog starts at `start`.
QString folder(QWidget* parent, const QString& title, const QString& start);
// Where a save dialog starts: the user's documents folder when it is there, else the home folder;
// never the current folder, which is the program's own.
QString startFolder();
// The path a save dialog proposes for a suggested file name.
QString proposed(const QString& suggested);
void setNextFiles(std::deque<QString> answers);
// Tests: the path the last save dialog would have proposed.
QString lastProposed();
void clearTestState();
} // namespace FileChoice
