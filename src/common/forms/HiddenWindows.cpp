/*
 * Hides windows on construction and shows the surviving ones again on destruction.
 */
#include "common/forms/HiddenWindows.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>

HiddenWindows::HiddenWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Windows already hidden are left out, or the destructor would show ones that were not on
        // screen.
        if (!w->isVisible() || w->isModal() || qobject_cast<QMenu*>(w))
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isModal())
            continue;
        m_hidden << w;
        w->hide();
    }
}

HiddenWindows::~HiddenWindows()
{
    for (const QPointer<QWidget>& w : std::as_const(m_hidden)) {
        if (w)
            w->show();
    }
}
