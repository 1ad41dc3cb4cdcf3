#pragma once

#include "common/Answer.h"
#include "common/Result.h"

#include <QString>

class MainWindow;
class QWidget;
class Session;

// Entry points through which the shell and the forms of one subsystem open the forms of another.
// Each is defined once, in the forms/ folder of the subsystem that owns the form.
namespace Forms {

// Session start (access/sets) and splash (topgate): shell.
void runSessionStart(Session& session, QWidget* parent);
// The splash belongs to the main window: the login over that window must not bury it.
QWidget* showSplash(Session& session, QWidget* mainWindow);
void runStationSettings(Session& session, QWidget* parent); // sets
// The working environment after the login and, when asked for, the check of the information base,
// run off this thread under the progress message; then every table is opened.
Result<void> setWorkingEnvironment(Session& session, QWidget* parent);

// Login: access. Returns the login result text (240 characters, outcome at position 42).
QString runLogin(Session& session,
    QWidget* parent,
    const QString& title,
    int loginType,
    int stationType,
    const QString& defaultUser,
    const QString& password,
    const QString& defaultRole);
void runUserManagement(Session& session, QWidget* parent, const QString& username); // users

// Menus and end of work: shell.
void DBMCT(Session& session, MainWindow& window, const QString& context);
int runEndWork(Session& session, QWidget* parent); // 1 back to work, 2 session ended
void runSigillum(Session& session, QWidget* parent);
void openHelp(Session& session, QWidget* parent);

// Archives.
void runHolidays(Session& session, QWidget* parent); // usm_lmh
void runGlobalOptions(Session& session, QWidget* parent); // gsets
void runEmployees(Session& session, QWidget* parent); // ucm_employee
Answer runEmployeeFinder(Session& session, QWidget* parent, int seekMode, const QString& text); // fis_employee

// Roster: the manager form, the main window's central widget.
QWidget* createWorkcard(Session& session, MainWindow& window); // ucm_workcard

// Reports.
void runWorksheetPrint(Session& session, QWidget* parent); // p01_worksheet
void runStatistics(Session& session, QWidget* parent); // s01_status
void runWorkerList(Session& session, QWidget* parent); // p02_turnisti
void printUserList(Session& session, QWidget* parent); // r02_listautenti

// Utilities.
void runCalendar(Session& session, QWidget* parent); // calendar
void runCalculator(Session& session, QWidget* parent); // calc

} // namespace Forms
