/*
 * Lists the findings of a roster check and lets the user pick one to go to. The constructor keeps
 * its own copy of the findings and fills one table row for each, in the same order, so a row
 * number is also an index into that copy. Double-click and Enter both lead to choose(), which
 * records the row and accepts the dialog; after that chosen() gives the caller the finding.
 */
#include "roster/forms/RosterCheckDialog.h"

#include "roster/forms/ListDialog.h"

#include "common/Dates.h"

#include <algorithm>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Enter on a row chooses it instead of pressing the dialog's default button.
class RowTable : public QTableWidget
{
public:
    RowTable(int rows, int columns, std::function<void()> choose, QWidget* parent)
        : QTableWidget(rows, columns, parent)
        , m_choose(std::move(choose))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Returning here leaves the event accepted, so it does not climb to the dialog. Without a
        // current row, as in an empty list, the key takes its usual way.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
            m_choose();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_choose;
};
} // namespace

RosterCheckDialog::RosterCheckDialog(const QVector<RosterProblem>& problems,
    int year,
    int month,
    const QString& orgA,
    const QString& orgB,
    QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_problems(problems)
{
    setObjectName(QStringLiteral("verifica"));
    const QString period
        = QStringLiteral("%1 - %2").arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
    setWindowTitle(QStringLiteral("Verifica Turni della Scheda Lavoro Mensile %1").arg(period));
    setModal(true);

    // Notes are counted apart from problems: five entries of which two are notes read "3 problemi
    // ..., 2 note".
    const auto notes = std::count_if(problems.cbegin(), problems.cend(), [](const RosterProblem& p) { return p.note; });
    const auto found = problems.size() - notes;
    QString summary = found == 0 ? QStringLiteral("Nessun problema sulla Scheda Lavoro Mensile %1").arg(period)
                                 : QStringLiteral("%1 problemi sulla Scheda Lavoro Mensile %2").arg(found).arg(period);
    if (notes > 0)
        summary += notes == 1 ? QStringLiteral(", 1 nota") : QStringLiteral(", %1 note").arg(notes);
    // Tests the whole list, not the count of problems: notes alone also have rows to choose.
    summary += problems.isEmpty() ? QStringLiteral(".") : QStringLiteral(": Invio o doppio clic mostra la casella.");
    auto* intro = new QLabel(summary, this);

    const QStringList headings { QStringLiteral("Giorno"),
        QStringLiteral("Organizzazione"),
        QStringLiteral("Turno"),
        QStringLiteral("Turnista"),
        QStringLiteral("Problema") };
    m_table = new RowTable(
        int(problems.size()), int(headings.size()), [this] { choose(); }, this);
    m_table->setObjectName(QStringLiteral("righe"));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setVisible(false);
    for (int r = 0; r < problems.size(); ++r) {
        const RosterProblem& p = problems.at(r);
        const QString org = p.page == 'A' ? orgA : orgB;
        // A page whose organisation has no name is shown by its letter.
        const QStringList cells { shownDate(QDate(year, month, p.day)),
            org.isEmpty() ? QString(QLatin1Char(p.page)) : org,
            RosterCheck::slotName(p.column),
            p.worker,
            p.problem };
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(cells.at(c)); // a long finding runs past the window's edge
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    if (!problems.isEmpty())
        m_table->selectRow(0);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { choose(); });

    auto* close = new QPushButton(QStringLiteral("Alt+&C"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiudi"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then close
    // the list.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ListDialog::arrange(this, intro, m_table, close);
}

// The pointer leads into the dialog's own list, so it must be used, or the finding copied, before
// the dialog is destroyed. It is null as long as no row has been chosen.
const RosterProblem* RosterCheckDialog::chosen() const
{
    return m_chosen >= 0 && m_chosen < m_problems.size() ? &m_problems.at(m_chosen) : nullptr;
}

// m_chosen is set before accept() so that it is in place when the caller gets control back; with
// no current row it is -1 and the dialog stays open.
void RosterCheckDialog::choose()
{
    m_chosen = m_table->currentRow();
    if (m_chosen >= 0)
        accept();
}
