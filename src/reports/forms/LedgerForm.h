#pragma once

#include "common/Result.h"
#include "reports/Report.h"
#include "reports/YearLedger.h"
#include "reports/forms/ReportOutput.h"

#include <QAbstractTableModel>
#include <QDialog>

class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QSpinBox;
class QTableView;
class Session;

// The rows of a year's ledger as the grid shows them, headed by the column names.
class LedgerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LedgerModel(QObject* parent = nullptr);
    void setLedger(YearLedger::Ledger ledger);
    const YearLedger::Ledger& ledger() const { return m_ledger; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    YearLedger::Ledger m_ledger;
};

// s02_ledger: the ledger of a year read from the stored cards, with a bar chart of each worker's
// nights and festive shifts for one organisation, printable and exportable.
class LedgerForm : public QDialog
{
    Q_OBJECT
public:
    LedgerForm(Session& session, int year, QWidget* parent = nullptr);
    ~LedgerForm() override;

    // Reads the year's cards; a Database error when they cannot be read (the grid is left empty).
    Result<void> compute(int year);
    const YearLedger::Ledger& ledger() const { return m_model->ledger(); }
    QChart* chart() const;
    Report report() const; // r02_registro_annuale
    void run(ReportOutput::Target target);
    void exportSheet();

private:
    void showChart();
    Session& m_session;
    LedgerModel* m_model;
    QSpinBox* m_year;
    QComboBox* m_organisation;
    QChartView* m_chartView;
    QTableView* m_grid;
};
