/*
 * Shows the hours worked in a month in a table, one row per entry of the computed month, and
 * prints, saves or exports them. compute fills m_hours, and the table, the report, the PDF and the
 * sheet are all made from that one result without reading the card again. A change of year or
 * month goes through recompute, which calls compute and reports its error. compute sets the two
 * spin boxes before it calls showRows, because the line under the table takes its period from
 * them.
 */
#include "reports/forms/MonthHoursForm.h"

#include "common/Clock.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/PrintFormParts.h"
#include "reports/forms/SheetExport.h"
#include "shell/Session.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

const QString kUserTitle = QStringLiteral("Messaggio per l'Utente");

// Puts what MonthHours::hours makes of the seconds into Italian form with two decimals, so a
// result of 7.5 reads "7,50".
QString decimal(qint64 seconds)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(MonthHours::hours(seconds), 'f', 2);
}

} // namespace

// The spin boxes get their starting values before their signals are connected at the end, so
// building the form reads no card; the table is empty until compute is called.
MonthHoursForm::MonthHoursForm(Session& session, int year, int month, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_year(new QSpinBox(this))
    , m_month(new QSpinBox(this))
    , m_table(new QTableWidget(this))
    , m_summary(new QLabel(this))
{
    PrintFormParts::dress(this, QStringLiteral("s03_ore"), QStringLiteral("Ore del Mese"));
    m_year->setObjectName(QStringLiteral("Anno"));
    m_year->setRange(1900, 9999);
    m_year->setValue(year);
    m_year->setKeyboardTracking(false);
    m_month->setObjectName(QStringLiteral("Mese"));
    m_month->setRange(1, 12);
    m_month->setValue(month);
    // With tracking off, a typed value counts only once it is confirmed or the box loses focus.
    // Otherwise typing 12 would first read the card of month 1.
    m_month->setKeyboardTracking(false);
    auto* monthLabel = new QLabel(QStringLiteral("&Mese"), this);
    monthLabel->setBuddy(m_month);
    auto* yearLabel = new QLabel(QStringLiteral("A&nno"), this);
    yearLabel->setBuddy(m_year);

    m_table->setObjectName(QStringLiteral("Ore"));
    // The cells are text made from m_hours and nothing is read back from them, so editing is
    // turned off.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setWordWrap(false);
    m_table->setMinimumSize(900, 420);
    m_summary->setObjectName(QStringLiteral("Fascia"));
    m_summary->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(monthLabel);
    top->addWidget(m_month);
    top->addSpacing(16);
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addStretch();

    auto* buttons
        = qobject_cast<QBoxLayout*>(PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); }));
    PrintFormParts::addPdfButton(buttons, this, [this] { savePdf(); });
    PrintFormParts::addSheetButton(
        buttons, this, QStringLiteral("Esporta le Ore in un Foglio di Calcolo (XLSX o CSV)"), [this] {
            exportSheet();
        });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summary);
    auto* foot = new QHBoxLayout;
    foot->addLayout(buttons, 1);
    foot->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 001.20270102")));
    layout->addLayout(foot);
    resize(1060, 620);

    connect(m_year, &QSpinBox::valueChanged, this, [this] { recompute(); });
    connect(m_month, &QSpinBox::valueChanged, this, [this] { recompute(); });
}

void MonthHoursForm::recompute()
{
    if (auto r = compute(m_year->value(), m_month->value()); !r)
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            kUserTitle,
            { QStringLiteral("Le ore del mese non possono essere preparate."), r.message() });
}

// Reads one month into m_hours and shows it. Without an open information base it returns at once
// and the month on show stays; when the read fails, m_hours is reset and the table redrawn, so the
// rows of another month do not remain.
Result<void> MonthHoursForm::compute(int year, int month)
{
    if (!m_session.infoBase())
        return makeError(ErrorKind::NotFound, QStringLiteral("La base di informazioni non è aperta."));
    Cursor* gmemory = m_session.table(Table::gmemory);
    const Record options = gmemory ? gmemory->record() : Record();
    Result<MonthHours::Month> hours = MonthHours::Month();
    {
        // The block closes the progress message before the table is filled or an error goes back
        // to the caller, who may open a message box.
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), m_session.vrelease, this);
        hours = MonthHours::compute(*m_session.infoBase(), year, month, options);
    }
    if (!hours) {
        m_hours = {};
        showRows();
        return hours.error();
    }
    m_hours = hours.value();
    {
        // Both boxes are silenced while they are set. Going from 12/2026 to 1/2027, setting the
        // year alone would fire recompute for 12/2027 before the month followed.
        const QSignalBlocker quietYear(m_year);
        const QSignalBlocker quietMonth(m_month);
        m_year->setValue(year);
        m_month->setValue(month);
    }
    showRows();
    return {};
}

// Rebuilds the whole table from m_hours. Cells are matched to headings by position alone: eight
// fixed cells stand under csvColumns and the counts under kindCodes, so a column added or moved
// there needs the same change in the list of cells here.
void MonthHoursForm::showRows()
{
    QStringList headers = MonthHours::csvColumns();
    headers += MonthHours::kindCodes();
    // clear drops the items and the headings but keeps the size of the table, so the column count
    // and then the labels are set again after it.
    m_table->clear();
    m_table->setColumnCount(int(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(int(m_hours.rows.size()));
    for (int i = 0; i < m_hours.rows.size(); ++i) {
        const MonthHours::Row& r = m_hours.rows.at(i);
        // A code of 0 or less is shown as a blank cell, not as a number.
        QStringList cells { r.code > 0 ? QString::number(r.code) : QString(),
            r.turnista,
            r.organisationName,
            QString::number(r.shifts()),
            decimal(r.seconds),
            decimal(r.nightSeconds),
            decimal(r.sundaySeconds),
            decimal(r.holidaySeconds) };
        for (int c : r.counts)
            cells << QString::number(c);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Columns 1 and 2, the worker and the organisation, are text and align left; the rest
            // align right so that figures line up.
            item->setTextAlignment((c == 1 || c == 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            // The table takes ownership of the item, and deletes it at the next clear.
            m_table->setItem(i, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    const QString period = ReportLayouts::period(m_year->value(), m_month->value());
    // found tells a month without a card from one whose card gave no rows. The night limits shown
    // come from m_hours, so they are those of the computed result.
    if (!m_hours.found)
        m_summary->setText(QStringLiteral("Nessuna scheda di lavoro per %1.").arg(period));
    else
        m_summary->setText(QStringLiteral("Ore notturne fra le %1 e le %2 (opzioni globali); ore domenicali e "
                                          "festive: quelle che cadono in quei giorni, ora di Roma.")
                               .arg(ShiftTimes::shown(m_hours.nightStart), ShiftTimes::shown(m_hours.nightEnd)));
}

Report MonthHoursForm::report() const { return MonthHours::report(m_hours, Clock::now()); }

void MonthHoursForm::run(ReportOutput::Target target)
{
    PrintFormParts::runReport(
        this, target, [this] { return report(); }, m_session.vrelease);
}

// The file name takes year and month from m_hours, not from the spin boxes, so it names the data
// being written. The month is padded to two digits: March 2027 gives "Ore_2027_03.pdf". The "%1"
// in the message is passed on unfilled.
void MonthHoursForm::savePdf()
{
    PrintFormParts::savePdf(this,
        report(),
        QStringLiteral("Ore_%1_%2.pdf").arg(m_hours.year).arg(m_hours.month, 2, 10, QLatin1Char('0')),
        QStringLiteral("Ore del Mese scritte in %1."),
        m_session.vrelease);
}

// Uses the same name as the PDF but without an extension, as the export offers both XLSX and CSV.
void MonthHoursForm::exportSheet()
{
    SheetExport::run(this,
        QStringLiteral("Esporta Ore del Mese"),
        QStringLiteral("Ore_%1_%2").arg(m_hours.year).arg(m_hours.month, 2, 10, QLatin1Char('0')),
        { MonthHours::sheet(m_hours) },
        SheetExport::Kinds::WorkbookOrCsv);
}
