#pragma once

#include "reports/Report.h"
#include "reports/forms/ReportOutput.h"

#include <QDialog>

class QComboBox;
class QSpinBox;
class Session;

// p03_prospetto: the month by person, on A4 or A3, to preview, print or save as PDF.
class PeopleSheetForm : public QDialog
{
    Q_OBJECT
public:
    PeopleSheetForm(Session& session, int year, int month, QWidget* parent = nullptr);

    // The report of the chosen month and paper; false (the message shown) when it cannot be read.
    bool prepare(Report& report);
    void run(ReportOutput::Target target);
    void savePdf();

private:
    Session& m_session;
    QSpinBox* m_year;
    QSpinBox* m_month;
    QComboBox* m_paper;
};
