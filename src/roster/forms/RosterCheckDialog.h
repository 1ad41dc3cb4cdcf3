#pragma once

#include "roster/RosterCheck.h"

#include <QDialog>

#include <functional>

class QTableWidget;

// "Verifica Turni": what the card check found on the card on display, one row a finding. A row
// chosen (double-click or Enter) closes the list and hands its finding back to select its cell.
class RosterCheckDialog : public QDialog
{
    Q_OBJECT
public:
    RosterCheckDialog(const QVector<RosterProblem>& problems,
        int year,
        int month,
        const QString& orgA,
        const QString& orgB,
        QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // The finding chosen, when one was.
    const RosterProblem* chosen() const;

private:
    void choose();

    QVector<RosterProblem> m_problems;
    QTableWidget* m_table = nullptr;
    int m_chosen = -1;
};
