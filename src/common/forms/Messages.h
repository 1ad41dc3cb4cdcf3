#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every message box of the program goes through here, so tests can record messages and answer
// questions instead of blocking.
namespace Messages {
enum class Icon { Stop, Exclamation, Information, Question };

struct Shown
{
    Icon icon;
    QString title;
    QStringList lines;
};

// A message with an OK button; lines are shown one under the other.
void show(QWidget* parent, Icon icon, const QString& title, const QStringList& lines);
// An action refused with a text of its own: written to brivo.log as a refusal, then shown.
void stop(QWidget* parent, const QString& text, const QString& title = QStringLiteral("ATTENZIONE !!!"));

// A failure told to the user: its kind, message and cause go to brivo.log first, then the lines
// are shown (the error's own message when lines is empty).
void failure(QWidget* parent, const Error& error, Icon icon, const QString& title, const QStringList& lines = {});
inline void stop(QWidget* parent, const Error& error, const QString& title = QStringLiteral("ATTENZIONE !!!"))
{
    failure(parent, error, Icon::Stop, title);
}

// Room a message box keeps for its whole title beside the title bar's icon and buttons.
inline constexpr int kTitleBarButtons = 140;
int titleWidth(const QString& title);

// Tests: while a recorder is set, messages are handed to it and nothing is shown.
using Recorder = std::function<void(const Shown&)>;
void setRecorder(Recorder recorder);
} // namespace Messages
