#pragma once

class QDialog;
class QWidget;
class Session;

namespace Help {
// The help pages in a window of the program's own, for a desktop without a browser. Not modal, so
// the user can read beside the work; it deletes itself when closed.
QDialog* showViewer(QWidget* parent);
} // namespace Help

namespace Forms {
void openHelp(Session& session, QWidget* parent);
} // namespace Forms
