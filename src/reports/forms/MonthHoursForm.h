#pragma once

#include "common/Result.h"
#include "reports/MonthHours.h"
#include "reports/Report.h"
#include "reports/forms/ReportOutput.h"

#include <QDialog>

class QLabel;
class QSpinBox;
class QTableWidget;
class Session;

// s03_ore: the hours of a month per worker and organisation, read from the stored card, to print,
// to save as PDF and to export for the payroll office.
class MonthHoursForm : public QDialog
{
    Q_OBJECT
public:
    MonthHoursForm(Session& session, int year, int month, QWidget* parent = nullptr);

    // Reads the month's card; a Database error when it cannot be read (the grid is left empty).
    Result<void> compute(int year, int month);
    const MonthHours::Month& hours() const { return m_hours; }
    Report report() const; // r02_ore_mese
    void run(ReportOutput::Target target);
    void savePdf();
    void exportSheet();

private:
    void showRows();
    void recompute();
    Session& m_session;
    MonthHours::Month m_hours;
    QSpinBox* m_year;
    QSpinBox* m_month;
    QTableWidget* m_table;
    QLabel* m_summary;
};
