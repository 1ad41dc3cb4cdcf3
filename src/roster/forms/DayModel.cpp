/*
 * Presents one page of the card as a fixed table of 31 days by seven columns. Cell values are not
 * kept here: data() reads them from the card's arrays each time a view asks, so a change made to
 * the card elsewhere shows only once refresh() has been called. The model itself holds the
 * findings, the highlighted name and the edit switch, and their setters repaint only when
 * something differs. Edits come in through setData(), which hands them to the writer given by the
 * form or, without one, straight to the card.
 */
#include "roster/forms/DayModel.h"

#include "roster/Workcard.h"
#include "roster/WorkerShifts.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {
const QColor kHoliday(255, 0, 0);
const QColor kWorkday(0, 128, 0);
const QColor kAbsent(255, 204, 128); // a worker named on a day of absence
const QColor kFound(255, 221, 0);
const QColor kProblem(214, 190, 255); // a finding of the card check
const QColor kNote(200, 230, 255); // only a note of it: a soft wish left unmet
// Array columns go no higher than 7, so a factor of 8 keeps the keys apart: day 5, column 7 gives
// 47 and day 6, column 1 gives 49.
int problemKey(int day, int arrayColumn) { return day * 8 + arrayColumn; }
} // namespace

DayModel::DayModel(Workcard& card, char page, QObject* parent)
    : QAbstractTableModel(parent)
    , m_card(card)
    , m_page(page)
{
}

int DayModel::arrayColumn(int column)
{
    // Listed in the order of the Column enum, which is not the order of the arrays: grid column 5
    // (morning service) is array column 6. A new enum value needs its entry here, in cellName()
    // and in headerData().
    static const int map[ColumnCount] = { 0,
        DayArray::MorningGuard,
        DayArray::AfternoonGuard,
        DayArray::NightGuard,
        DayArray::Note,
        DayArray::MorningService,
        DayArray::AfternoonService };
    return column >= 0 && column < ColumnCount ? map[column] : 0;
}

// Searches arrayColumn() backwards, over the duty columns alone. The note is passed over, so its
// array column 4 gives -1 like an unknown one.
int DayModel::gridColumn(int arrayColumn)
{
    for (int c = MorningGuard; c < ColumnCount; ++c)
        if (isDuty(c) && DayModel::arrayColumn(c) == arrayColumn)
            return c;
    return -1;
}

void DayModel::setProblems(const QVector<RosterProblem>& problems)
{
    QHash<int, QStringList> mine;
    QSet<int> hard;
    for (const RosterProblem& p : problems) {
        if (p.page != m_page)
            continue;
        // Several findings on one cell pile up in the order received; a single one that is not a
        // note is enough to make the cell hard.
        mine[problemKey(p.day, p.column)] << p.problem;
        if (!p.note)
            hard.insert(problemKey(p.day, p.column));
    }
    // Both are compared: a finding may keep its text and yet turn from a note into a hard one,
    // which changes the colour.
    if (mine == m_problems && hard == m_hard)
        return;
    m_problems = std::move(mine);
    m_hard = std::move(hard);
    refresh();
}

QStringList DayModel::problemsAt(const QModelIndex& index) const
{
    if (!index.isValid() || !isDuty(index.column()))
        return {};
    return m_problems.value(problemKey(index.row() + 1, arrayColumn(index.column())));
}

// The column indexes the table directly, so it must be a Column value below ColumnCount. Day 5 of
// the morning guard gives "m05".
QString DayModel::cellName(int column, int day)
{
    static const char* const prefix[ColumnCount] = { "d", "m", "p", "n", "a", "ms", "ps" };
    return QString::fromLatin1(prefix[column]) + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

void DayModel::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    refresh();
}

void DayModel::setHighlight(const QString& worker)
{
    const QString trimmed = worker.trimmed();
    // m_highlight is stored trimmed, so the sizes compare like with like; a name that matches at
    // the same length causes no repaint.
    if (WorkerShifts::sameWorker(trimmed, m_highlight) && trimmed.size() == m_highlight.size())
        return;
    m_highlight = trimmed;
    refresh();
}

bool DayModel::isHighlighted(const QModelIndex& index) const
{
    // With no name searched for, nothing matches, empty slots included.
    if (m_highlight.isEmpty() || !index.isValid() || !isDuty(index.column()))
        return false;
    const QString value = m_card.days(m_page).text(index.row() + 1, arrayColumn(index.column()));
    return WorkerShifts::sameWorker(value, m_highlight);
}

// No roles are named, so views read text, colours and fonts again. The shape of the table is
// fixed, which is why a model reset is not needed.
void DayModel::refresh() { emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1)); }

// Cells have no children: a valid parent gives 0, as Qt expects of a flat table.
int DayModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 31; }

int DayModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DayModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int day = index.row() + 1;
    if (index.column() == Day) {
        // Labels are indexed from 0 by row, while the card's arrays take the day from 1.
        const DayLabel& label = m_card.labels()[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return label.text;
        case Qt::BackgroundRole:
            // A row beyond the month's end gets white under the white text, so its label cannot be
            // read.
            return QBrush(!label.inMonth ? QColor(Qt::white) : label.holiday ? kHoliday : kWorkday);
        case Qt::ForegroundRole:
            return QBrush(Qt::white);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::ToolTipRole:
            return label.inMonth && label.holiday ? QStringLiteral("Festivo") : QVariant();
        default:
            return {};
        }
    }
    const QString value = m_card.days(m_page).text(day, arrayColumn(index.column()));
    // Asked through a lambda so that only the tool tip and the background look up absences; the
    // other roles are spared it.
    const auto absence = [&] { return isDuty(index.column()) ? m_card.absenceOf(day, value) : QString(); };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // Loaded slots carry their trailing blanks; nothing else reads them.
        int end = int(value.size());
        while (end > 0 && value.at(end - 1).isSpace())
            --end;
        if (role != Qt::ToolTipRole)
            return value.left(end);
        const QString away = absence();
        QStringList lines { away.isEmpty() ? value.left(end)
                                           : QStringLiteral("%1: assente (%2)").arg(value.left(end), away) };
        // The absence has its own line already.
        for (const QString& p : problemsAt(index))
            if (away.isEmpty() || !p.startsWith(QStringLiteral("Turnista assente")))
                lines << p;
        if (lines.size() > 1 && lines.first().isEmpty())
            lines.removeFirst(); // an empty slot: only what is wrong with it
        return lines.join(QLatin1Char('\n'));
    }
    // The raw value, trailing blanks included: an editor has to trim it before comparing.
    case Qt::EditRole:
        return value;
    case Qt::BackgroundRole:
        // The worker searched for stands out first; the tool tip still says when they are away.
        if (isHighlighted(index))
            return QBrush(kFound);
        // After the highlight, an absence outranks the findings, and among these a hard one
        // outranks a note. A cell with none of them returns nothing and keeps the view's own
        // background.
        if (!absence().isEmpty())
            return QBrush(kAbsent);
        if (problemsAt(index).isEmpty())
            return {};
        return QBrush(m_hard.contains(problemKey(day, arrayColumn(index.column()))) ? kProblem : kNote);
    case Qt::ForegroundRole:
        return isHighlighted(index) ? QVariant(QBrush(Qt::black)) : QVariant();
    case Qt::FontRole: {
        if (!isHighlighted(index))
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

bool DayModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Checking the flags here too refuses the day label, and every cell while editing is off,
    // whoever calls.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int day = index.row() + 1, column = arrayColumn(index.column());
    const bool written = m_writer ? m_writer(m_page, day, column, value.toString())
                                  : m_card.setCell(m_page, day, column, value.toString());
    // A refused write sends no signal, and the views go on showing what the card holds.
    if (!written)
        return false;
    // Only this cell is announced. The findings stay as last given until setProblems() is called
    // again.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DayModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() == Day)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Day:
        return QStringLiteral("GG");
    case MorningGuard:
        return QStringLiteral("Mattino Guardia");
    case AfternoonGuard:
        return QStringLiteral("Pomeriggio Guardia");
    case NightGuard:
        return QStringLiteral("Notte Guardia");
    case MorningService:
        return QStringLiteral("Mattino Servizio");
    case AfternoonService:
        return QStringLiteral("Pomeriggio Servizio");
    // The note column ends up here and has a blank heading.
    default:
        return QString();
    }
}
