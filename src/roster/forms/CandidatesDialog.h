#pragma once

#include "roster/Planner.h"

#include <QDialog>

class QTableWidget;

// "Chi può coprire?": every worker for one slot of the card, those who can take it without breaking
// a hard rule first, best first (balance, the generation's choice, wishes), then each other worker
// with the first rule that keeps him out. Enter (or a double-click) on one who can take it chooses him.
class CandidatesDialog : public QDialog
{
    Q_OBJECT
public:
    CandidatesDialog(const Planner::Input& input, const Planner::Cell& cell, bool canChoose, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // The worker chosen, empty when none was.
    QString chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();

    QVector<Planner::Candidate> m_candidates;
    QTableWidget* m_table = nullptr;
    bool m_canChoose = false;
    QString m_chosen;
};
