#pragma once

#include <QString>

#include <deque>

class QWidget;

// The folder choice of the forms (the station settings, the publication folder): the platform's
// folder dialog, or answers given in advance by a test ("" stands for a cancelled dialog).
namespace FolderChoice {
// The chosen folder; empty when the user cancelled.
QString choose(QWidget* parent, const QString& title, const QString& start);
void setNextFolders(std::deque<QString> answers);
void clearTestState();
} // namespace FolderChoice
