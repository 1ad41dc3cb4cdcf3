/*
 * Shows the shift counts in a grid and gives the same rows to print or spreadsheet. compute must
 * succeed before the form is shown: it counts the session's cards, stores the counts in a work
 * table and reads them back into the model. Report and export take their rows from the model, so
 * they match the grid, while the period comes from the card cursor at that moment. The work table
 * is held by a static and outlives the form.
 */
#include "reports/forms/StatusForm.h"
#include "common/FileNames.h"

#include "common/Clock.h"
#include "reports/ReportLayouts.h"
#include "reports/StatusTable.h"
#include "shell/ProgramFolder.h"
#include "reports/forms/PrintFormParts.h"
#include "reports/forms/SheetExport.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The work table of the latest opening stays open until the next opening closes it.
std::unique_ptr<StatusTable>& openStatusTable()
{
    static std::unique_ptr<StatusTable> table;
    // Closed with the application, while the database drivers are still there.
    static const bool closedAtExit = [] {
        // Registered once, on the first call. Qt runs it while the application object is being
        // destroyed, earlier than the static's own destructor would.
        qAddPostRoutine([] { openStatusTable().reset(); });
        return true;
    }();
    Q_UNUSED(closedAtExit);
    return table;
}
} // namespace

SinossiModel::SinossiModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SinossiModel::setRows(QVector<ShiftStatistics::StatusRow> rows)
{
    // The rows must change between these two calls: attached views then drop their old indexes and
    // read everything again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A flat table: a cell has no children, so a valid parent gives zero here and in columnCount.
int SinossiModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int SinossiModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ShiftStatistics::columnNames().size());
}

QVariant SinossiModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const int column = index.column();
    // The first two columns align left, the rest right.
    if (role == Qt::TextAlignmentRole)
        return column < 2 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const QVariant v = ShiftStatistics::columnValue(m_rows.at(index.row()), column);
    // Totals become Italian text with two decimals, 7.5 as "7,50"; other columns pass on their
    // value unchanged.
    if (ShiftStatistics::isTotalColumn(column))
        return QLocale(QLocale::Italian, QLocale::Italy).toString(v.toDouble(), 'f', 2);
    return v;
}

QVariant SinossiModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const QString name = ShiftStatistics::columnNames().value(section);
        if (role == Qt::ToolTipRole)
            return name;
        if (role != Qt::DisplayRole)
            return {};
        // "Fer_" over "Mat_Gua": thirteen counting columns and the names fit a 1366-pixel screen.
        const qsizetype cut = name.indexOf(QLatin1Char('_'));
        // Cut after the first underscore: "Fer_Mat_Gua" has it at 3, so "Fer_" stays above and
        // "Mat_Gua" goes below. Names without one, or starting with one, stay whole, as do the
        // first two columns. The tooltip keeps the full name on one line.
        return section >= 2 && cut > 0 ? name.left(cut + 1) + QLatin1Char('\n') + name.mid(cut + 1) : name;
    }
    if (role != Qt::DisplayRole)
        return {};
    return section + 1;
}

StatusForm::StatusForm(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_model(new SinossiModel(this))
    , m_grid(new QTableView(this))
{
    PrintFormParts::dress(this, QStringLiteral("s01_status"), QStringLiteral("Sinossi FOGLI DI LAVORO"));
    PrintFormParts::showRows(m_grid, m_model);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto* foot = new QHBoxLayout;
    // Must come before addSheetButton, which inserts into this row. The lambda is called on a
    // click, when the form is complete.
    QLayout* commands = PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); });
    PrintFormParts::addSheetButton(
        commands, this, QStringLiteral("Esporta la Sinossi in un Foglio di Calcolo (XLSX o CSV)"), [this] {
            exportSheet();
        });
    foot->addLayout(commands, 1);
    foot->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 005.20111010")));
    layout->addLayout(foot);
    resize(1180, 460);
}

StatusForm::~StatusForm() = default;

Result<void> StatusForm::compute()
{
    // The previous work table is closed before a new one is created in the cache folder.
    openStatusTable().reset();
    auto table = StatusTable::create(ProgramFolder::cacheFolder(m_session.programFolder()));
    if (!table)
        return table.error();
    Cursor* gmemory = m_session.table(Table::gmemory);
    // Without the options table the count goes on with an empty record.
    const Record options = gmemory ? gmemory->record() : Record();
    const auto rows = ShiftStatistics::count(m_session.wt,
        m_session.wtk,
        options.trimmed(Field::orga),
        options.trimmed(Field::orga01),
        ShiftStatistics::ShiftValues::fromOptions(options));
    // Until the end the new table belongs to this call alone: a failure here or below closes it,
    // leaves no table open and keeps the model's earlier rows.
    if (auto r = table.value()->fill(rows); !r)
        return r;
    auto sinossi = table.value()->tlSinossi();
    if (!sinossi)
        return sinossi.error();
    m_model->setRows(sinossi.value());
    openStatusTable() = std::move(table.value());
    // Has to come after setRows and before the sum below, which reads the resulting column widths.
    m_grid->resizeColumnsToContents();
    // Wide enough for every column when the screen allows it.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // With a frame of 1, a scroll bar of 16 and margins of 9 and 9 this is 2 + 16 + 18 + 8 = 44,
    // before the columns.
    int width = m_grid->frameWidth() * 2 + m_grid->verticalScrollBar()->sizeHint().width() + margins.left()
        + margins.right() + 8;
    for (int c = 0; c < m_model->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    const QScreen* screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() - 40 : width;
    // On a screen 1366 wide the room is 1326: a needed width of 1144 is used as it is, 1444 is cut
    // to 1326. Below 640 the form gets 640.
    resize(std::max(640, std::min(width, room)), height());
    return {};
}

Report StatusForm::report() const { return ReportLayouts::sinossi(m_model->rows(), period(), Clock::now()); }

QString StatusForm::period() const
{
    // Without a card under the cursor the period is empty, which exportSheet allows for.
    if (Cursor* cards = m_session.table(Table::monthcrd); cards && !cards->eof())
        return ReportLayouts::period(
            int(cards->record().integer(Field::anno)), int(cards->record().integer(Field::mese)));
    return {};
}

void StatusForm::exportSheet()
{
    const QString when = period();
    Cursor* cards = m_session.table(Table::monthcrd);
    const bool card = cards && !cards->eof();
    SheetExport::run(this,
        QStringLiteral("Esporta Sinossi"),
        card ? FileNames::month(QStringLiteral("Sinossi"),
            int(cards->record().integer(Field::anno)),
            int(cards->record().integer(Field::mese)))
             : QStringLiteral("Sinossi"),
        { Spreadsheet::statistics(m_model->rows(), QStringLiteral("Sinossi %1").arg(when).trimmed()) },
        SheetExport::Kinds::WorkbookOrCsv);
}

void StatusForm::run(ReportOutput::Target target)
{
    // The report is built inside this call, under the progress window, so capturing the form is
    // enough.
    PrintFormParts::runReport(
        this, target, [this] { return report(); }, m_session.vrelease);
}
