// A form may use widgets, the common widgets and its own forms.
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "roster/forms/DayGrid.h"
#include <QWidget>
