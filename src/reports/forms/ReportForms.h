#pragma once

class QWidget;
class Session;

// The report forms as the rest of the program opens them.
namespace Forms {
void runWorksheetPrint(Session& session, QWidget* parent); // p01_worksheet
void runStatistics(Session& session, QWidget* parent); // s01_status
void runWorkerList(Session& session, QWidget* parent); // p02_turnisti
void printUserList(Session& session, QWidget* parent); // r02_listautenti
} // namespace Forms
