#pragma once

#include "roster/CardHistory.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class Session;

// "storia": who changed which cell of a month's card, oldest first, read-only.
class HistoryDialog : public QDialog
{
    Q_OBJECT
public:
    HistoryDialog(const QVector<CardHistory::Entry>& entries,
        int anno,
        int mese,
        const QString& orgA,
        const QString& orgB,
        QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    // Shows the rows that pass the filter of the boxes above the table.
    void applyFilter();
    // Reads the month's history and shows it; a failed read is shown as a message instead.
    static void run(Session& session, QWidget* parent, int anno, int mese);

private:
    QVector<CardHistory::Entry> m_entries;
    QTableWidget* m_table = nullptr;
    QComboBox* m_day = nullptr;
    QComboBox* m_worker = nullptr;
    QCheckBox* m_creation = nullptr;
    QLabel* m_shown = nullptr;
};
