#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The command buttons of every form: captioned with their key combination ("Alt+I"), the letter
// being the access key, the meaning in the tool tip.
namespace Commands {
QPushButton* button(QWidget* parent, const QString& name, QChar key, const QString& toolTip);
// Re-captions a command button for another mode.
void recaption(QPushButton* button, QChar key, const QString& toolTip);
} // namespace Commands
