#pragma once

#include "common/Result.h"
#include "reports/Report.h"
#include "reports/ShiftStatistics.h"
#include "reports/forms/ReportOutput.h"

#include <QAbstractTableModel>
#include <QDialog>

class QTableView;
class Session;

// tlSinossi as the grid shows it: its 15 columns headed by their names.
class SinossiModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SinossiModel(QObject* parent = nullptr);
    void setRows(QVector<ShiftStatistics::StatusRow> rows);
    const QVector<ShiftStatistics::StatusRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<ShiftStatistics::StatusRow> m_rows;
};

// s01_status: the synopsis of the card on display (wt, wtk and their holiday flags), computed
// into a fresh TLSTATUS when the form opens.
class StatusForm : public QDialog
{
    Q_OBJECT
public:
    StatusForm(Session& session, QWidget* parent = nullptr);
    ~StatusForm() override;

    // Builds TLSTATUS and tlSinossi; an Io or Database error when the work table cannot be made.
    Result<void> compute();
    const QVector<ShiftStatistics::StatusRow>& tlSinossi() const { return m_model->rows(); }
    Report report() const; // r02_workmonthsheet_sinossi over every row
    void run(ReportOutput::Target target);
    // The synopsis into a workbook or a CSV file the user names.
    void exportSheet();

private:
    QString period() const; // "Marzo 2024" of the card on display
    Session& m_session;
    SinossiModel* m_model;
    QTableView* m_grid;
};
