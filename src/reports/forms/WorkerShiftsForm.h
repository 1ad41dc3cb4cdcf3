#pragma once

#include "infobase/Record.h"
#include "reports/Report.h"
#include "reports/forms/ReportOutput.h"
#include "roster/WorkerShifts.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class Session;

// s02_turnista, "Turni del Turnista": one worker's shifts of a month or of a whole year, read from
// the stored cards, shown as the report prints them, to preview, print, save as PDF or hand to a
// phone calendar.
class WorkerShiftsForm : public QDialog
{
    Q_OBJECT
public:
    explicit WorkerShiftsForm(Session& session, QWidget* parent = nullptr);

    // The worker (as the cards name them), the year and the month (0: the whole year) to show.
    void choose(const QString& worker, int year, int month);
    const WorkerShifts::Listing& listing() const { return m_listing; }
    Report report() const;

    void run(ReportOutput::Target target);
    void savePdf();
    void exportCalendar();

private:
    void reload();
    Record options() const;

    Session& m_session;
    WorkerShifts::Listing m_listing;
    bool m_updating = false;
    QComboBox* m_worker = nullptr;
    QSpinBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
};
