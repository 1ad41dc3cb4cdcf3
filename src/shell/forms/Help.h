#pragma once

#include <QString>

class QDialog;
class QWidget;
class Session;

namespace Help {
// The help page in a window of the program's own, opened at a section ("storia", "festivita", ...;
// the top when empty). Not modal, so the user can read beside the work; one per window it belongs
// to, brought forward and moved to the section when asked again; it deletes itself when closed.
QDialog* showViewer(QWidget* parent, const QString& section = {});
// The section of the help that tells of the form a widget belongs to, looked up from the widget
// through the forms that hold it; empty when none does.
QString sectionFor(const QWidget* widget);
// F1: the viewer over the window of the widget in focus, at that form's section.
QDialog* showFor(QWidget* focus);
} // namespace Help

namespace Forms {
void openHelp(Session& session, QWidget* parent);
} // namespace Forms
