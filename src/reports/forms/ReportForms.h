#pragma once

#include <QString>

class QWidget;
class Session;

// The report forms as the rest of the program opens them.
namespace Forms {
void runWorksheetPrint(Session& session, QWidget* parent); // p01_worksheet
void runStatistics(Session& session, QWidget* parent); // s01_status
// The card on display (wt, wtk) into a workbook, a sheet per organisation, at a file the user names.
void exportCardSheets(Session& session, QWidget* parent);
// s02_ledger: the ledger of the year of the card on display (the work year when there is none).
void runYearLedger(Session& session, QWidget* parent);
// s03_ore: the hours of the month of the card on display (this month when there is none).
void runMonthHours(Session& session, QWidget* parent);
// p03_prospetto: the month by person, for the month of the card on display.
void runPeopleSheet(Session& session, QWidget* parent);
void runWorkerList(Session& session, QWidget* parent); // p02_turnisti
// s02_turnista on one worker (as the cards name them; empty: the first of the registry), a year and
// a month (0: the whole year).
void runWorkerShifts(Session& session, QWidget* parent, const QString& worker, int year, int month);
void printUserList(Session& session, QWidget* parent); // r02_listautenti
} // namespace Forms
