/*
 * Shows the recorded changes of one month's card in a read-only table with filters above it. run()
 * reads the entries and the two organisation names, then opens the dialog modally. The constructor
 * fills the table once, one row per entry and in the same order; from then on applyFilter() only
 * hides or shows rows. Row r must therefore stay entry r: sorting or removing rows would make the
 * filter judge the wrong entries.
 */
#include "roster/forms/HistoryDialog.h"
#include "infobase/SchemaNames.h"
#include "roster/forms/ListDialog.h"

#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Keeps its own copy of the entries, since applyFilter() tests them again at each change of a box.
// The window flags leave a title bar with just a close button.
HistoryDialog::HistoryDialog(const QVector<CardHistory::Entry>& entries,
    int anno,
    int mese,
    const QString& orgA,
    const QString& orgB,
    QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_entries(entries)
{
    setObjectName(QStringLiteral("storia"));
    // Month 3 of 2024 reads "03 - 2024".
    const QString period
        = QStringLiteral("%1 - %2").arg(mese, 2, 10, QLatin1Char('0')).arg(anno, 4, 10, QLatin1Char('0'));
    setWindowTitle(QStringLiteral("Storia della Scheda Lavoro Mensile %1").arg(period));
    setModal(true);

    auto* intro = new QLabel(entries.isEmpty()
            ? QStringLiteral("Nessuna modifica registrata per la Scheda Lavoro Mensile %1.").arg(period)
            : QStringLiteral("Modifiche registrate per la Scheda Lavoro Mensile %1, dalla più vecchia:").arg(period),
        this);

    const QStringList headings = CardHistory::headings();
    m_table = new QTableWidget(int(entries.size()), int(headings.size()), this);
    m_table->setObjectName(QStringLiteral("righe"));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setVisible(false);
    for (int r = 0; r < entries.size(); ++r) {
        const QStringList cells = CardHistory::shownCells(entries.at(r), anno, mese, orgA, orgB);
        for (int c = 0; c < cells.size(); ++c) {
            // A card note of several lines stays on its row; the tool tip shows it whole.
            const QString& text = cells.at(c);
            // The line break is replaced in a copy, so `text` still has its lines for the tool
            // tip.
            auto* item = new QTableWidgetItem(QString(text).replace(QLatin1Char('\n'), QLatin1String(" / ")));
            if (text.contains(QLatin1Char('\n')))
                item->setToolTip(text);
            m_table->setItem(r, c, item);
        }
    }
    // Measured once the cells are filled; applyFilter() leaves the widths alone, so the columns do
    // not jump when the filter changes.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    // The rows of one day or one worker, and those of the card's creation only when asked for.
    m_day = new QComboBox(this);
    m_day->setObjectName(Field::giorno);
    // The item's data, not its text, is what the filter reads. 0 can stand for all the days
    // because real ones start at 1.
    m_day->addItem(QStringLiteral("Tutti i giorni"), 0);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // The length comes from the calendar: 29 entries for February 2024, 28 for February 2023. An
    // invalid month has 0 days and leaves only the first item.
    for (int d = 1; d <= QDate(anno, mese, 1).daysInMonth(); ++d)
        m_day->addItem(italian.toString(QDate(anno, mese, d), QStringLiteral("ddd d")), d);
    m_worker = new QComboBox(this);
    m_worker->setObjectName(QStringLiteral("turnista"));
    m_worker->addItem(QStringLiteral("Tutti i turnisti"), QString());
    for (const QString& name : CardHistory::workersNamed(entries))
        m_worker->addItem(name, name);
    m_creation = new QCheckBox(QStringLiteral("Mostra la c&reazione della scheda"), this);
    m_creation->setObjectName(QStringLiteral("creazione"));
    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("mostrate"));
    auto* dayLabel = new QLabel(QStringLiteral("&Giorno"), this);
    dayLabel->setBuddy(m_day);
    auto* workerLabel = new QLabel(QStringLiteral("&Turnista"), this);
    workerLabel->setBuddy(m_worker);
    auto* filters = new QHBoxLayout;
    filters->addWidget(dayLabel);
    filters->addWidget(m_day);
    filters->addSpacing(12);
    filters->addWidget(workerLabel);
    filters->addWidget(m_worker);
    filters->addSpacing(12);
    filters->addWidget(m_creation);
    filters->addStretch();
    filters->addWidget(m_shown);
    // The intro and the filters go into one widget because ListDialog::arrange() takes a single
    // one to place with the table.
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(intro);
    topLayout->addLayout(filters);
    // Connected only now that the boxes are filled: the first addItem() already changes the
    // current index, and applyFilter() would run before m_creation and m_shown exist.
    for (QComboBox* box : { m_day, m_worker })
        connect(box, &QComboBox::currentIndexChanged, this, &HistoryDialog::applyFilter);
    connect(m_creation, &QCheckBox::toggled, this, &HistoryDialog::applyFilter);
    // A first pass by hand, so that the hidden rows, the count and the selection agree with the
    // boxes when the dialog opens.
    applyFilter();

    auto* close = new QPushButton(QStringLiteral("Alt+&C"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiudi"));
    // Enter closes the dialog; the mnemonic in the text makes it Alt+C as well.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    ListDialog::arrange(this, top, m_table, close);
}

// Judges every entry anew from the current state of the three boxes, so it may be called at any
// time after construction and does not depend on the filter before.
void HistoryDialog::applyFilter()
{
    CardHistory::Filter filter;
    filter.giorno = m_day->currentData().toInt();
    filter.worker = m_worker->currentData().toString();
    filter.creation = m_creation->isChecked();
    int shown = 0;
    // Stays -1 when no row passes; nothing is then selected or scrolled to.
    int last = -1;
    for (int r = 0; r < m_entries.size(); ++r) {
        const bool passes = CardHistory::matches(m_entries.at(r), filter);
        m_table->setRowHidden(r, !passes);
        if (passes) {
            ++shown;
            last = r;
        }
    }
    m_shown->setText(QStringLiteral("Righe mostrate: %1 di %2").arg(shown).arg(m_entries.size()));
    // The row selected before may just have been hidden, so the selection is dropped before a new
    // one is made.
    m_table->clearSelection();
    if (last >= 0) {
        // Entries come oldest first, so the last row that passes is the newest. With rows 0, 3 and
        // 7 passing, row 7 is selected.
        m_table->selectRow(last); // the latest change is what one looks for first
        m_table->scrollToItem(m_table->item(last, 0));
    }
}

// Returns only when the dialog is closed. The session must have its infobase open, as the pointer
// is dereferenced at once.
void HistoryDialog::run(Session& session, QWidget* parent, int anno, int mese)
{
    auto entries = CardHistory::read(*session.infoBase(), anno, mese);
    if (!entries) {
        Messages::stop(parent, entries.error());
        return;
    }
    const Cursor* gmemory = session.table(Table::gmemory);
    // Without the options table the names are passed empty and the history is still shown.
    const QString orgA = gmemory ? gmemory->trimmed(Field::orga) : QString();
    const QString orgB = gmemory ? gmemory->trimmed(Field::orga01) : QString();
    HistoryDialog dialog(entries.value(), anno, mese, orgA, orgB, parent);
    dialog.exec();
}
