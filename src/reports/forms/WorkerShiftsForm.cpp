/*
 * Shows one worker's shifts for a month or a whole year in a table, and hands the same data to
 * preview, print, PDF and an iCal file. A change in the worker, year or month selector runs
 * reload, which reads the stored cards into m_listing and redraws the table from report(). The
 * table, the printed report, the PDF and the calendar file thus share one listing and cover the
 * same shifts. m_updating holds reload back while choose sets several selectors, so that one read
 * serves them together. Shift times come from the global options each time a report or calendar is
 * built.
 */
#include "reports/forms/WorkerShiftsForm.h"
#include "common/FileNames.h"

#include "infobase/BaseIdentity.h"
#include "common/Clock.h"
#include "common/Collation.h"
#include "common/forms/CommandButton.h"
#include "common/forms/FileChoice.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "reports/CalendarExport.h"
#include "reports/ReportLayouts.h"
#include "reports/WorkerShiftsReport.h"
#include "reports/forms/PrintFormParts.h"
#include "roster/Assignment.h"
#include "archives/ShiftTimes.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A name typed without its extension gets the one of the kind of file written.
QString withSuffix(const QString& path, const QString& suffix)
{
    // "aprile" becomes "aprile.ics", while "aprile.txt" keeps the extension the user typed. An
    // empty path stays empty, because exportCalendar takes it as nothing to write.
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + QLatin1Char('.') + suffix;
}
const QString kUserTitle = QStringLiteral("Messaggio per l'Utente");

// "ROSSI_Mario_2026_04": a proposed file name without blanks or characters a folder may refuse.
QString fileStem(const WorkerShifts::Listing& l)
{
    // Year, month and worker come from the listing and not from the selectors, so the proposed
    // name describes the data that will be written.
    return FileNames::month(QStringLiteral("Turni"), l.year, l.month, l.worker);
}
} // namespace

WorkerShiftsForm::WorkerShiftsForm(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    PrintFormParts::dress(this, QStringLiteral("s02_turnista"), QStringLiteral("Turni del Turnista"));

    m_worker = new QComboBox(this);
    m_worker->setObjectName(QStringLiteral("turnista"));
    m_worker->setMinimumContentsLength(24);
    QStringList names;
    // When the registry cannot be read the list just stays empty and the form still opens; choose
    // can add a name to it later.
    if (auto rows = ReportData::cListOfT(*m_session.infoBase()); rows) {
        for (const Record& w : rows.value())
            names << Assignment::displayName(w.trimmed(Field::tcognome), w.trimmed(Field::tnome));
    }
    // The cards are searched by name and not by code, so two workers with the same display name
    // share one entry.
    names.removeDuplicates();
    m_worker->addItems(names);
    m_year = new QSpinBox(this);
    m_year->setObjectName(Field::anno);
    m_year->setRange(1, 9999);
    m_year->setValue(Clock::today().year());
    // Without this, typing 2026 would report 2, 20, 202 and 2026 as separate changes, and each of
    // them would read the cards again.
    m_year->setKeyboardTracking(false);
    m_month = new QComboBox(this);
    m_month->setObjectName(Field::mese);
    // Taking index 0 for the whole year makes each month's index equal its number, 1 to 12. reload
    // passes the index on as the month, so nothing may be inserted before or between these
    // entries.
    m_month->addItem(QStringLiteral("Tutto l'anno"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(ReportLayouts::monthName(m));
    m_month->setCurrentIndex(Clock::today().month());

    auto* choice = new QHBoxLayout;
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    choice->addWidget(label(QStringLiteral("T&urnista"), m_worker));
    choice->addWidget(m_worker, 1);
    choice->addSpacing(12);
    choice->addWidget(label(QStringLiteral("Ann&o"), m_year));
    choice->addWidget(m_year);
    choice->addWidget(label(QStringLiteral("M&ese"), m_month));
    choice->addWidget(m_month);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("Turni"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumSize(800, 480);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Totali"));
    m_summary->setWordWrap(true);

    // The cast is needed because insertWidget belongs to QBoxLayout; it gives null if
    // PrintFormParts::buttons ever returns another kind of layout.
    auto* buttons
        = qobject_cast<QBoxLayout*>(PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); }));
    PrintFormParts::addPdfButton(buttons, this, [this] { savePdf(); });
    auto* ical = Commands::button(
        this, QStringLiteral("ExportCalendar"), QLatin1Char('I'), QStringLiteral("Esporta nel Calendario (iCal)"));
    // Push buttons in a dialog are auto-default, so Enter pressed in a selector could otherwise
    // start the export.
    ical->setAutoDefault(false);
    // Position 3 counts the items already in the row, so a change in what PrintFormParts puts
    // there moves this button.
    buttons->insertWidget(3, ical);
    connect(ical, &QPushButton::clicked, this, &WorkerShiftsForm::exportCalendar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summary);
    layout->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 001.20261222")));
    layout->addLayout(buttons);

    // Connected only now, after the selectors have their starting values, so that filling them
    // causes no reads; the explicit reload below does the first one.
    connect(m_worker, &QComboBox::currentIndexChanged, this, &WorkerShiftsForm::reload);
    connect(m_year, &QSpinBox::valueChanged, this, &WorkerShiftsForm::reload);
    connect(m_month, &QComboBox::currentIndexChanged, this, &WorkerShiftsForm::reload);
    reload();
}

// Sets the three selectors with their signals muted, then reads once. The closing reload is needed
// even when the values are unchanged, as no signal would come then. A blank worker keeps the one
// already selected.
void WorkerShiftsForm::choose(const QString& worker, int year, int month)
{
    m_updating = true;
    if (!worker.trimmed().isEmpty()) {
        int at = -1;
        for (int i = 0; i < m_worker->count() && at < 0; ++i) {
            // The first matching entry wins, and the loop ends as soon as at is no longer
            // negative.
            if (WorkerShifts::sameWorker(m_worker->itemText(i), worker))
                at = i;
        }
        // A name a card holds but the registry does not (a deleted worker) can be looked at too.
        if (at < 0) {
            m_worker->addItem(worker.trimmed());
            at = m_worker->count() - 1;
        }
        m_worker->setCurrentIndex(at);
    }
    // The spin box limits the value to its range of 1 to 9999, so year 0 shows as 1.
    m_year->setValue(year);
    // A month outside 0 to 12 falls back to the whole year: 13 selects index 0, 4 selects April.
    m_month->setCurrentIndex(month >= 0 && month <= 12 ? month : 0);
    m_updating = false;
    reload();
}

// Gives an empty record when the gmemory table is not at hand, so callers need no null test of
// their own.
Record WorkerShiftsForm::options() const
{
    Cursor* g = m_session.table(Table::gmemory);
    return g ? g->record() : Record();
}

// Reads the listing for the current selectors, then rebuilds the table and the summary from it.
// The redraw also runs after a failed read.
void WorkerShiftsForm::reload()
{
    if (m_updating)
        return;
    const Record o = options();
    // Starts with an empty listing only so that it can be declared outside the block; the call
    // inside replaces it. The block ends the life of the progress notice before a failure message
    // appears.
    Result<WorkerShifts::Listing> read = WorkerShifts::Listing {};
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), m_session.vrelease, this);
        read = WorkerShifts::listing(*m_session.infoBase(),
            o.trimmed(Field::orga),
            o.trimmed(Field::orga01),
            m_worker->currentText(),
            m_year->value(),
            m_month->currentIndex());
    }
    if (!read) {
        Messages::failure(this,
            read.error(),
            Messages::Icon::Exclamation,
            kUserTitle,
            { QStringLiteral("Le schede di lavoro non possono essere lette."), read.message() });
        // Emptied on failure, or the table, the PDF and the calendar would still carry the shifts
        // of the previous selection under the new one.
        m_listing = WorkerShifts::Listing {};
    } else {
        m_listing = read.value();
    }

    const Report r = report();
    m_table->clear();
    m_table->setColumnCount(int(r.columns.size()));
    QStringList headers;
    for (const ReportColumn& c : r.columns)
        headers << c.header;
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(int(r.rows.size()));
    for (int i = 0; i < r.rows.size(); ++i) {
        const ReportRow& row = r.rows.at(i);
        // Both limits count: a row with fewer cells than columns leaves the rest blank, and
        // surplus cells are dropped.
        for (int c = 0; c < row.cells.size() && c < r.columns.size(); ++c) {
            auto* item = new QTableWidgetItem(row.cells.at(c));
            item->setTextAlignment(r.columns.at(c).align | Qt::AlignVCenter);
            if (row.style == ReportRow::Style::Shaded)
                item->setBackground(QColor(220, 220, 220));
            // A section row is bold throughout, a shaded row only in its first cell.
            if (row.style == ReportRow::Style::Section || (row.style == ReportRow::Style::Shaded && c == 0)) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_table->setItem(i, c, item);
        }
        if (row.style == ReportRow::Style::Section)
            m_table->setSpan(i, 0, 1, int(r.columns.size()));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // With no rows the report's own text for an empty listing takes the place of the notes.
    m_summary->setText(r.rows.isEmpty() ? r.emptyText : r.notes.join(QLatin1Char('\n')));
}

// Builds from m_listing without reading the cards again, but takes the shift times from the
// options at the moment of the call. Changed times therefore reach a print at once and the table
// only at the next reload.
Report WorkerShiftsForm::report() const
{
    return ReportLayouts::workerShifts(m_listing, ShiftTimes::fromOptions(options()), Clock::now());
}

void WorkerShiftsForm::run(ReportOutput::Target target)
{
    PrintFormParts::runReport(
        this, target, [this] { return report(); }, m_session.vrelease);
}

void WorkerShiftsForm::savePdf()
{
    PrintFormParts::savePdf(this,
        report(),
        fileStem(m_listing) + QStringLiteral(".pdf"),
        QStringLiteral("Turni del Turnista scritti in %1."),
        m_session.vrelease);
}

// Asks for the path first, then reads the base identity, builds the calendar and saves it. Each
// failure shows its message and returns, so the closing message appears only after a successful
// save.
void WorkerShiftsForm::exportCalendar()
{
    const QString path = withSuffix(FileChoice::save(this,
                                        QStringLiteral("Esporta nel Calendario (iCal)"),
                                        fileStem(m_listing) + QStringLiteral(".ics"),
                                        QStringLiteral("Calendari iCal (*.ics)")),
        QStringLiteral("ics"));
    if (path.isEmpty())
        return;
    // Serves both as the calendar's name and as the subject of the closing message.
    const QString name = QStringLiteral("Turni %1 - %2")
                             .arg(ReportLayouts::listingPeriod(m_listing.year, m_listing.month), m_listing.worker);
    auto base = BaseIdentity::of(*m_session.infoBase());
    if (!base) {
        Messages::failure(this,
            base.error(),
            Messages::Icon::Exclamation,
            kUserTitle,
            { QStringLiteral("Il calendario non è stato scritto."), base.message() });
        return;
    }
    const auto calendar
        = CalendarExport::build(m_listing.shifts, ShiftTimes::fromOptions(options()), name, base.value(), Clock::now());
    if (auto r = CalendarExport::save(calendar, path); !r) {
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            kUserTitle,
            { QStringLiteral("Il calendario non è stato scritto."), r.message() });
        return;
    }
    Messages::show(this,
        Messages::Icon::Information,
        kUserTitle,
        { QStringLiteral("%1 scritto in %2 (%3 %4).")
                .arg(name, QDir::toNativeSeparators(path))
                .arg(calendar.events)
                .arg(calendar.events == 1 ? QStringLiteral("turno") : QStringLiteral("turni")) });
}
