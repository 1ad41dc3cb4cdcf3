#pragma once

#include "roster/RosterCheck.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

#include <functional>

class Workcard;

// The 31 day rows of one organisation page over the card's arrays (wt for A, wtk for B). The day
// label column is never enabled; the other six are editable only while the card is edited.
class DayModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Day, MorningGuard, AfternoonGuard, NightGuard, Note, MorningService, AfternoonService, ColumnCount };

    DayModel(Workcard& card, char page, QObject* parent = nullptr);

    char page() const { return m_page; }
    Workcard& card() const { return m_card; }
    static int arrayColumn(int column); // 1, 2, 3, 4, 6, 7; 0 for the label
    static bool isDuty(int column) { return column != Day && column != Note; }
    // The control family of a cell: "m05", "ps31", "a12", "d01".
    static QString cellName(int column, int day);

    // How a cell edit reaches the card; the form passes its own to keep each edit as an undo step.
    using CellWriter = std::function<bool(char page, int day, int column, const QString& value)>;
    void setCellWriter(CellWriter writer) { m_writer = std::move(writer); }

    // Every duty cell naming this worker (trimmed, case ignored) stands out; empty: none.
    void setHighlight(const QString& worker);
    const QString& highlight() const { return m_highlight; }
    bool isHighlighted(const QModelIndex& index) const;

    // The card check's findings on this page: each cell concerned is marked and its tool tip says why.
    void setProblems(const QVector<RosterProblem>& problems);
    QStringList problemsAt(const QModelIndex& index) const;
    // The grid column of an array column (1, 2, 3, 6, 7); -1 for none.
    static int gridColumn(int arrayColumn);

    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    // Every cell redrawn from the arrays and the month layout.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Workcard& m_card;
    char m_page;
    bool m_editable = false;
    QString m_highlight;
    QHash<int, QStringList> m_problems; // by day * 8 + array column
    QSet<int> m_hard; // the cells with a finding that is more than a note
    CellWriter m_writer;
};
