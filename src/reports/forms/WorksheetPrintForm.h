#pragma once

#include "common/Result.h"
#include "reports/Report.h"
#include "reports/forms/ReportOutput.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QRadioButton;
class Session;

// p01_worksheet: the month worksheet of organisation A or B for the current card of monthcrd.
class WorksheetPrintForm : public QDialog
{
    Q_OBJECT
public:
    WorksheetPrintForm(Session& session, QWidget* parent = nullptr);

    int option() const; // 1 organisation A, 2 organisation B
    // The captions of the organisation choice from the global options: a blank and the name.
    void refreshCaptions();
    // The layout for the selected option over the current card; NotFound when there is no card.
    Result<Report> report() const;
    void run(ReportOutput::Target target);

protected:
    bool event(QEvent* e) override;

private:
    Session& m_session;
    QButtonGroup* m_choice;
    QRadioButton* m_optionA;
    QLabel* m_period = nullptr;
    QRadioButton* m_optionB;
};
