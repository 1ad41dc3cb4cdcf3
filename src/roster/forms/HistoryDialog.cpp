/*
 * Reads the stored changes of one month's card and lists them in a table that cannot be edited.
 * run() is the whole path: it reads the entries, takes the two organisation names from the session
 * and shows the dialog until it is closed. The constructor needs no database, only entries already
 * read, and CardHistory supplies both the headings and the text of the cells.
 */
#include "roster/forms/HistoryDialog.h"
#include "roster/forms/ListDialog.h"

#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "shell/Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(const QVector<CardHistory::Entry>& entries,
    int anno,
    int mese,
    const QString& orgA,
    const QString& orgB,
    QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("storia"));
    // Month 3 of 2024 gives "03 - 2024".
    const QString period
        = QStringLiteral("%1 - %2").arg(mese, 2, 10, QLatin1Char('0')).arg(anno, 4, 10, QLatin1Char('0'));
    setWindowTitle(QStringLiteral("Storia della Scheda Lavoro Mensile %1").arg(period));
    setModal(true);

    auto* intro = new QLabel(entries.isEmpty()
            ? QStringLiteral("Nessuna modifica registrata per la Scheda Lavoro Mensile %1.").arg(period)
            : QStringLiteral("Modifiche registrate per la Scheda Lavoro Mensile %1, dalla più vecchia:").arg(period),
        this);

    const QStringList headings = CardHistory::headings();
    // The size is set from the start, since setItem below only fills rows and columns that exist.
    m_table = new QTableWidget(int(entries.size()), int(headings.size()), this);
    m_table->setObjectName(QStringLiteral("righe"));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setVisible(false);
    for (int r = 0; r < entries.size(); ++r) {
        // The cells are placed by position, so shownCells has to follow the order of
        // CardHistory::headings().
        const QStringList cells = CardHistory::shownCells(entries.at(r), anno, mese, orgA, orgB);
        for (int c = 0; c < cells.size(); ++c) {
            // A card note of several lines stays on its row; the tool tip shows it whole.
            const QString& text = cells.at(c);
            // Works on a copy, because the tool tip needs the original text: "a", line break, "b"
            // becomes "a / b" in the cell. The table owns the item once it is set.
            auto* item = new QTableWidgetItem(QString(text).replace(QLatin1Char('\n'), QLatin1String(" / ")));
            if (text.contains(QLatin1Char('\n')))
                item->setToolTip(text);
            m_table->setItem(r, c, item);
        }
    }
    // Must come after the rows are filled and before ListDialog::arrange, which adds up the column
    // widths to size the window.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    if (!entries.isEmpty())
        m_table->selectRow(int(entries.size()) - 1); // the latest change is what one looks for first

    auto* close = new QPushButton(QStringLiteral("Alt+&C"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiudi"));
    // Enter closes the dialog, as there is nothing here to confirm.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    ListDialog::arrange(this, intro, m_table, close);
}

void HistoryDialog::run(Session& session, QWidget* parent, int anno, int mese)
{
    // The read comes before the dialog is built, so a failure shows its message and no empty list,
    // which would look like a card without changes.
    auto entries = CardHistory::read(*session.infoBase(), anno, mese);
    if (!entries) {
        Messages::stop(parent, entries.error());
        return;
    }
    // Without the gmemory table the names stay empty and the history is still shown.
    const Cursor* gmemory = session.table(Table::gmemory);
    const QString orgA = gmemory ? gmemory->trimmed(Field::orga) : QString();
    const QString orgB = gmemory ? gmemory->trimmed(Field::orga01) : QString();
    HistoryDialog dialog(entries.value(), anno, mese, orgA, orgB, parent);
    dialog.exec();
}
