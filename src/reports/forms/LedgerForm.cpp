/*
 * Shows a year's shift ledger as a table of all its rows and as a bar chart for one organisation,
 * and hands the same data to printing and export. LedgerForm::compute reads the year and stores
 * the result in LedgerModel, the one copy that the grid, the chart, the report and the exported
 * sheet draw on. Changing the year runs compute again, while changing the organisation redraws the
 * chart alone. The model has to be filled before the organisation list and the chart are rebuilt,
 * since both are taken from its rows.
 */
#include "reports/forms/LedgerForm.h"
#include "common/FileNames.h"

#include "common/Clock.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "reports/forms/PrintFormParts.h"
#include "reports/forms/SheetExport.h"
#include "shell/Session.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

LedgerModel::LedgerModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The reset makes attached views drop their indexes and ask again for rows and cells. It also
// replaces the rows in place, so pointers into the former ledger, such as those showChart
// collects, must not outlive a call.
void LedgerModel::setLedger(YearLedger::Ledger ledger)
{
    beginResetModel();
    m_ledger = std::move(ledger);
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children, hence 0.
int LedgerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_ledger.rows.size()); }

int LedgerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(YearLedger::columnNames().size());
}

// Columns 0 and 1 hold text and align left; the counts and amounts from column 2 on align right.
// Roles other than alignment and display get an empty QVariant, which leaves the view to its
// defaults.
QVariant LedgerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ledger.rows.size())
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column < 2 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const QVariant v = YearLedger::columnValue(m_ledger.rows.at(index.row()), column);
    // Decimals become Italian text with two places, so 12.5 reads "12,50". Counts go out as the
    // numbers columnValue gives.
    if (YearLedger::isDecimalColumn(column))
        return QLocale(QLocale::Italian, QLocale::Italy).toString(v.toDouble(), 'f', 2);
    return v;
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return orientation == Qt::Vertical && role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    // "Sab_" over "Not_Gua": the counting columns stay narrow.
    const QString name = YearLedger::columnNames().value(section);
    // Splits at the first underscore only, and keeps it on the upper line: in "Sab_Not_Gua" cut is
    // 3, so left(4) gives "Sab_" and the rest goes below. The two text columns and names without
    // an underscore stay on one line.
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    return section >= 2 && cut > 0 ? name.left(cut + 1) + QLatin1Char('\n') + name.mid(cut + 1) : name;
}

// The signals are connected last, after the starting year is set, so building the form reads no
// cards: the model stays empty until compute is called.
LedgerForm::LedgerForm(Session& session, int year, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_model(new LedgerModel(this))
    , m_year(new QSpinBox(this))
    , m_organisation(new QComboBox(this))
    , m_chartView(new QChartView(this))
    , m_grid(new QTableView(this))
{
    PrintFormParts::dress(this, QStringLiteral("s02_ledger"), QStringLiteral("Registro Annuale dei Turni"));
    m_year->setObjectName(QStringLiteral("Anno"));
    m_year->setRange(1, 9999);
    m_year->setValue(year);
    m_year->setKeyboardTracking(false); // the ledger follows a year typed whole, not each digit
    m_organisation->setObjectName(QStringLiteral("Organizzazione"));
    m_organisation->setMinimumContentsLength(24);
    auto* yearLabel = new QLabel(QStringLiteral("A&nno"), this);
    yearLabel->setBuddy(m_year);
    auto* orgLabel = new QLabel(QStringLiteral("&Organizzazione"), this);
    orgLabel->setBuddy(m_organisation);

    m_chartView->setObjectName(QStringLiteral("Grafico"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(260);
    m_chartView->chart()->setTitle(QString());
    m_chartView->chart()->legend()->setAlignment(Qt::AlignBottom);

    PrintFormParts::showRows(m_grid, m_model);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addSpacing(16);
    top->addWidget(orgLabel);
    top->addWidget(m_organisation);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(m_chartView, 3);
    layout->addWidget(m_grid, 2);
    auto* foot = new QHBoxLayout;
    QLayout* commands = PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); });
    PrintFormParts::addSheetButton(
        commands, this, QStringLiteral("Esporta il Registro in un Foglio di Calcolo (XLSX o CSV)"), [this] {
            exportSheet();
        });
    foot->addLayout(commands, 1);
    foot->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 001.20261222")));
    layout->addLayout(foot);
    resize(1180, 720);

    // compute returns its error without showing it, so a failure after a change of year is
    // reported here; other callers have to deal with the result themselves.
    connect(m_year, &QSpinBox::valueChanged, this, [this](int y) {
        if (auto r = compute(y); !r)
            Messages::failure(this,
                r.error(),
                Messages::Icon::Exclamation,
                QStringLiteral("Messaggio per l'Utente"),
                { QStringLiteral("Il registro dell'anno non può essere preparato."), r.message() });
    });
    connect(m_organisation, &QComboBox::currentIndexChanged, this, [this] { showChart(); });
}

LedgerForm::~LedgerForm() = default;

// Without an open information base it returns before touching anything, so the ledger on show
// stays. A failed read instead empties the model and redraws the chart, so no rows of another year
// remain under the error.
Result<void> LedgerForm::compute(int year)
{
    if (!m_session.infoBase())
        return makeError(ErrorKind::NotFound, QStringLiteral("La base di informazioni non è aperta."));
    Cursor* gmemory = m_session.table(Table::gmemory);
    // When the gmemory table is not there, the ledger is computed with a default-constructed
    // Record.
    const Record options = gmemory ? gmemory->record() : Record();
    Result<YearLedger::Ledger> ledger = YearLedger::Ledger();
    {
        // The inner block ends the life of the progress message as soon as the cards are read,
        // before the widgets are refilled; ledger is declared outside it so that the result
        // survives.
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), m_session.vrelease, this);
        ledger = YearLedger::compute(*m_session.infoBase(), year, options);
    }
    if (!ledger) {
        m_model->setLedger({});
        showChart();
        return ledger.error();
    }
    // The values differ when compute is called from code rather than from the spin box. Signals
    // are blocked because valueChanged would start a second compute of the same year.
    if (m_year->value() != year) {
        const QSignalBlocker quiet(m_year);
        m_year->setValue(year);
    }
    m_model->setLedger(ledger.value());
    m_grid->resizeColumnsToContents();
    // The organisations of the year, in the ledger's order; the one chosen before stays when it is there.
    const QString chosen = m_organisation->currentText();
    // Names are compared and listed trimmed, and showChart trims in the same way when it picks
    // rows; the two must stay alike or an organisation in the list would match no bars.
    QStringList organisations;
    for (const auto& row : m_model->ledger().rows)
        if (!organisations.contains(row.oac.trimmed()))
            organisations << row.oac.trimmed();
    {
        // Clearing, filling and selecting would each fire currentIndexChanged and redraw the chart
        // from a half-built list. The signals stay blocked and showChart is called once below.
        const QSignalBlocker quiet(m_organisation);
        m_organisation->clear();
        m_organisation->addItems(organisations);
        // indexOf gives -1 when the former choice is not in this year, and max turns that into the
        // first entry. With an empty list the combo box keeps no selection and its text is empty.
        m_organisation->setCurrentIndex(std::max(0, int(organisations.indexOf(chosen))));
    }
    showChart();
    return {};
}

// The pointer is good only until the next showChart, which deletes the chart on view and puts a
// new one in its place.
QChart* LedgerForm::chart() const { return m_chartView->chart(); }

// Rebuilds the chart from the model's rows for the organisation selected in the combo box, so both
// must be up to date before the call. The pointers in rows refer straight into the model's ledger
// and are used only within this method.
void LedgerForm::showChart()
{
    // A fresh chart each time: the view owns it and drops the one before.
    auto* chart = new QChart;
    // The alignment set in the constructor went to the view's first chart, which this method
    // replaces, so it is set again on each new one.
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    const QString org = m_organisation->currentText();
    const YearLedger::Ledger& ledger = m_model->ledger();
    auto* nights = new QBarSet(QStringLiteral("Notti"));
    auto* weekends = new QBarSet(QStringLiteral("Sabati e domeniche"));
    auto* holidays = new QBarSet(QStringLiteral("Festività"));
    QStringList workers;
    int top = 0;
    // Bars run from the bottom up: the rows go in reversed, so the first worker reads at the top.
    QVector<const YearLedger::Row*> rows;
    for (const auto& row : ledger.rows) {
        if (row.oac.trimmed() == org)
            rows.prepend(&row);
    }
    for (const YearLedger::Row* row : std::as_const(rows)) {
        workers << row->turnista.trimmed();
        // The three bars are not parts of a whole: nights counts night guards on any day, so a
        // night guard on a Saturday adds one to both the nights bar and the weekend bar.
        const int weekend = row->onDays(YearLedger::Saturday) + row->onDays(YearLedger::Sunday);
        const int holiday = row->onDays(YearLedger::Holiday);
        *nights << row->nights();
        *weekends << weekend;
        *holidays << holiday;
        // The bars of a worker lie side by side, not stacked, so the scale needs the largest
        // single value and not a sum.
        top = std::max({ top, row->nights(), weekend, holiday });
    }
    // Horizontal bars with each name beside its own: however many workers, every name has a line.
    auto* series = new QHorizontalBarSeries;
    series->setObjectName(QStringLiteral("Turni"));
    series->setBarWidth(0.8);
    series->append(nights);
    series->append(weekends);
    series->append(holidays);
    // The series goes into the chart before any axis is attached, because attachAxis works only
    // when series and axis belong to the same chart. The chart then owns the series and the axes.
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(workers);
    names->setTruncateLabels(false);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    // The scale ends on a tick at or past the highest bar.
    const int step = std::max(1, (top + 9) / 10);
    // The step is a tenth of the highest bar, rounded up and at least 1, and the end is that bar
    // rounded up to a whole step. With top 23 the step is 3 and the end is 24; with top 0 the
    // scale runs from 0 to 1 instead of being empty.
    auto* counts = new QValueAxis;
    counts->setRange(0, std::max(1, (top + step - 1) / step) * step);
    // Dynamic ticks are placed from the anchor at the given interval, so they fall on 0, step,
    // twice step and so on; as these are whole numbers, the "%d" labels lose nothing.
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart->setTitle(workers.isEmpty()
            ? QStringLiteral("Nessun turno nelle schede dell'anno %1").arg(ledger.year)
            : QStringLiteral("Notti e turni festivi per turnista: %1, anno %2").arg(org).arg(ledger.year));
    // Room for three bars a worker beside a legible name; past that the table below gives way.
    m_chartView->setMinimumHeight(std::clamp(100 + 24 * int(workers.size()), 260, 640));
    // The old chart must be fetched before setChart, after which chart() returns the new one.
    QChart* old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old; // the view lets go of the chart it showed without deleting it
}

Report LedgerForm::report() const { return YearLedger::report(m_model->ledger(), Clock::now()); }

void LedgerForm::run(ReportOutput::Target target)
{
    PrintFormParts::runReport(
        this, target, [this] { return report(); }, m_session.vrelease);
}

// Exports the whole ledger, with the rows of every organisation, whichever one the chart is
// showing.
void LedgerForm::exportSheet()
{
    const YearLedger::Ledger& ledger = m_model->ledger();
    SheetExport::run(this,
        QStringLiteral("Esporta Registro Annuale"),
        FileNames::month(QStringLiteral("Registro"), ledger.year, 0),
        { YearLedger::sheet(ledger) },
        SheetExport::Kinds::WorkbookOrCsv);
}
