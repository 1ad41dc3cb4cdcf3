// Every include below breaks a rule of the floors; the check must name each.
#include "infobase/Cursor.h"
#include "shell/Result.h"
#include <QtWidgets/QLabel>
#include <QDialog>
#include "qmessagebox.h"
#include <QtWidgets>
#include "shell/Session.h"
#include "roster/forms/DayGrid.h"
