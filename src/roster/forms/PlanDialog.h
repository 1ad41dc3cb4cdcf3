#pragma once

#include "roster/Planner.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// The planner run off the GUI thread: it solves in time slices of 1, 2, 4 ... seconds up to the
// input's limit, each slice a fresh solve of the same input, keeping the best roster found. "Ferma"
// ends the run when the slice under way ends (the solver cannot be interrupted from outside), with
// the best roster so far, or with the first one when none was found yet; so does an optimum, or a
// proof that no roster meets the hard rules.
namespace PlanRun {

// The work itself, for any thread: `stop` read between slices, `progress` told each slice's start.
Planner::Result
solve(Planner::Input input, const std::atomic<bool>& stop, const std::function<void(double elapsed)>& progress = {});

// solve() on a thread of its own under a progress message with "Ferma"; the event loop runs meanwhile.
Planner::Result run(QWidget* parent, const QString& vrelease, const Planner::Input& input);

} // namespace PlanRun

// "Pianifica": the plan's preview, one row a change (Giorno, Organizzazione, Turno, Prima, Dopo,
// Motivo) under the summary of the card before and after it. "Applica" accepts it; "Annulla" (Esc)
// leaves the card as it is. With no roster meeting the hard rules the rows are the slots no one can
// take, each worker with the rule that keeps him out, and only "Chiudi" remains.
class PlanDialog : public QDialog
{
    Q_OBJECT
public:
    PlanDialog(const Planner::Input& input, const Planner::Result& plan, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }
    QPushButton* applyButton() const { return m_apply; }

private:
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_apply = nullptr;
};
