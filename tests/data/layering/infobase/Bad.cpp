// Every include below breaks a rule of the floors; the check must name each.
#include "common/Result.h"
#include "infobase/Cursor.h"
#include <QtWidgets/QLabel>
#include <QDialog>
#include "qmessagebox.h"
#include <QtWidgets>
#include "roster/forms/DayGrid.h"
#include "shell/Session.h"
