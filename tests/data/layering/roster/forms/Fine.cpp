// A form may use widgets, the common widgets, the subsystems' forms and the main window.
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "reports/forms/ReportForms.h"
#include "roster/forms/DayGrid.h"
#include "shell/forms/MainWindow.h"
#include <QWidget>
