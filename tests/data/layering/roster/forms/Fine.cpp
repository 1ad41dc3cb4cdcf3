// A form may use widgets, the common widgets and its own forms.
#include "roster/forms/DayGrid.h"
#include "shell/forms/Messages.h"
#include "infobase/Cursor.h"
#include <QWidget>
