#pragma once

#include <QList>
#include <QPointer>

class QWidget;

// Hides every visible window of the program for its lifetime and shows them again afterwards: the
// one way forms and menu commands put the other windows out of sight. Windows are held by QPointer,
// since a window may go away while hidden (the one-second wait message closes itself inside the
// print form's loop). Modal dialogs waiting for their answer and open popups stay: hiding a modal
// dialog would end it. Nesting is harmless: an inner helper finds nothing left to hide.
class HiddenWindows
{
public:
    HiddenWindows();
    ~HiddenWindows();
    HiddenWindows(const HiddenWindows&) = delete;
    HiddenWindows& operator=(const HiddenWindows&) = delete;

    // Runs `work` with every window hidden.
    template <typename F> static void run(F&& work)
    {
        HiddenWindows hidden;
        work();
    }

private:
    QList<QPointer<QWidget>> m_hidden;
};
