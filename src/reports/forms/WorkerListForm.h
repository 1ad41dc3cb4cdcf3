#pragma once

#include "common/Result.h"
#include "reports/Report.h"
#include "reports/forms/ReportOutput.h"

#include <QDialog>

class Session;

// p02_turnisti: the list of every worker of the registry, built anew at each preview or print.
class WorkerListForm : public QDialog
{
    Q_OBJECT
public:
    WorkerListForm(Session& session, QWidget* parent = nullptr);

    Result<Report> report() const; // r02_turnisti over cListOfT
    void run(ReportOutput::Target target);

private:
    Session& m_session;
};
