#include "utilities/forms/CalcEntry.h"

#include "utilities/forms/CalcForm.h"

#include <QPointer>

namespace Forms {

// Modeless: one calculator at a time lives over the caller's window until the user closes it; a
// second call brings it to the front.
void runCalculator(Session&, QWidget* parent)
{
    static QPointer<CalcForm> open;
    if (!open) {
        open = new CalcForm(parent ? parent->window() : nullptr);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace Forms
