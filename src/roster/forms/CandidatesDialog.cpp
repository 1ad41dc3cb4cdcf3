/*
 * Shows who could fill one slot of the month card and lets the user pick one of them. The
 * constructor gets the list from the Planner once and lays it out row for row, so a table row
 * number is also an index into m_candidates; sorting the table would break that. Enter, a
 * double-click and the put button all end in choose(), the one place that decides whether a row
 * may be taken. The caller reads chosen() after the dialog closes.
 */
#include "roster/forms/CandidatesDialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CandidatesDialog::CandidatesDialog(const Planner::Input& input,
    const Planner::Cell& cell,
    bool canChoose,
    QWidget* parent)
    : QDialog(parent)
    , m_candidates(Planner::candidates(input, input.wt, input.wtk, cell))
    , m_canChoose(canChoose)
{
    setObjectName(QStringLiteral("SlotCandidates"));
    setWindowTitle(QStringLiteral("Chi può coprire?"));
    auto* layout = new QVBoxLayout(this);
    const QDate day(input.year, input.month, cell.day);
    // Page 'A' reads wt, any other page wtk. Trimmed, so a slot holding only blanks is shown as
    // empty.
    const QString current = (cell.page == 'A' ? input.wt : input.wtk).text(cell.day, cell.column).trimmed();
    // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
    // name is not replaced in turn. Day 7 of September 2019 starts as "sabato 7 settembre 2019".
    auto* heading = new QLabel(
        QStringLiteral("%1, %2, %3%4")
            .arg(QLocale(QLocale::Italian, QLocale::Italy).toString(day, QStringLiteral("dddd d MMMM yyyy")),
                input.organisations[cell.page == 'A' ? 0 : 1],
                DayArray::slotName(cell.column),
                current.isEmpty() ? QStringLiteral(": vuota") : QStringLiteral(": ora %1").arg(current)),
        this);
    heading->setObjectName(QStringLiteral("SlotHeading"));
    layout->addWidget(heading);

    m_table = new QTableWidget(int(m_candidates.size()), 2, this);
    m_table->setObjectName(QStringLiteral("Candidates"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Turnista"), QStringLiteral("Può coprire?") });
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the buttons instead of walking through its cells.
    m_table->setTabKeyNavigation(false);
    // The first row without a reason, or -1 when every candidate is kept out.
    int first = -1;
    for (int row = 0; row < m_candidates.size(); ++row) {
        const Planner::Candidate& c = m_candidates.at(row);
        auto* name = new QTableWidgetItem(c.name);
        auto* why = new QTableWidgetItem(c.reason.isEmpty() ? QStringLiteral("Sì") : c.reason);
        if (!c.reason.isEmpty()) {
            for (QTableWidgetItem* i : { name, why })
                i->setForeground(QColor(0x70, 0x70, 0x70));
        } else if (first < 0) {
            first = row;
        }
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, why);
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A long reason can be cut off by the column's width; the tip gives it whole.
    for (int row = 0; row < m_table->rowCount(); ++row)
        m_table->item(row, 1)->setToolTip(m_table->item(row, 1)->text());
    // With nobody free, row 0 is selected all the same, and choose() refuses it.
    if (m_table->rowCount() > 0)
        m_table->selectRow(first >= 0 ? first : 0);
    // The filter sees Enter before the table and the dialog do, so it cannot press a default
    // button instead.
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    if (m_canChoose) {
        QPushButton* put = buttons->addButton(QStringLiteral("&Metti nella casella"), QDialogButtonBox::AcceptRole);
        put->setObjectName(QStringLiteral("PutCandidate"));
        connect(put, &QPushButton::clicked, this, &CandidatesDialog::choose);
    }
    QPushButton* close = buttons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseCandidates"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Connected even without the put button: choose() checks m_canChoose itself.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &CandidatesDialog::choose);
    layout->addWidget(buttons);
    m_table->setFocus();
    resize(860, 480);
}

bool CandidatesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // Consumed even when choose() refused the row, so the dialog stays open.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CandidatesDialog::choose()
{
    const int row = m_table->currentRow();
    if (!m_canChoose || row < 0 || row >= m_candidates.size())
        return;
    // One kept out by a rule is not put in: the list says why.
    if (!m_candidates.at(row).reason.isEmpty())
        return;
    // Stored before accept(), which ends the dialog; closing it any other way leaves the name
    // empty.
    m_chosen = m_candidates.at(row).name;
    accept();
}
