/*
 * Shows the archived versions of one month and the cells that differ between neighbouring ones,
 * and writes their PDFs out again. run() reads the list and opens the dialog only if that worked.
 * The constructor fills the upper table in list order, so a row number is an index into
 * m_versions, and both showChanges() and saveFile() find their version through chosen(). The list
 * is read once, while differences and files are fetched from the base each time they are asked
 * for.
 */
#include "roster/forms/VersionsDialog.h"

#include "common/Dates.h"
#include "common/OutputTarget.h"
#include "common/SavedFile.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "shell/Session.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString monthText(int anno, int mese)
{
    return QStringLiteral("%1 - %2").arg(mese, 2, 10, QLatin1Char('0')).arg(anno, 4, 10, QLatin1Char('0'));
}

QTableWidget* listTable(const QStringList& headings, QWidget* parent, const QString& name)
{
    auto* t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headings);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Serves refills as well: setting the row count first drops surplus rows, setItem() deletes the
// item it replaces, and an empty list clears the table but keeps its headings.
void fill(QTableWidget* t, const QVector<QStringList>& rows)
{
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    }
    t->resizeColumnsToContents();
}

} // namespace

VersionsDialog::VersionsDialog(Session& session,
    int anno,
    int mese,
    const QVector<CardVersions::Version>& versions,
    QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_anno(anno)
    , m_mese(mese)
    , m_versions(versions)
{
    setObjectName(QStringLiteral("versioni"));
    setWindowTitle(QStringLiteral("Versioni della Scheda Lavoro Mensile %1").arg(monthText(anno, mese)));
    setModal(true);

    auto* intro = new QLabel(versions.isEmpty()
            ? QStringLiteral("Il mese %1 non è mai stato chiuso.").arg(monthText(anno, mese))
            : QStringLiteral("Versioni archiviate alla chiusura del mese %1, dalla più vecchia:")
                  .arg(monthText(anno, mese)),
        this);
    m_table = listTable({ QStringLiteral("Versione"),
                            QStringLiteral("Chiusa da"),
                            QStringLiteral("Stazione"),
                            QStringLiteral("Il"),
                            QStringLiteral("Stato") },
        this,
        QStringLiteral("elenco"));
    QVector<QStringList> rows;
    for (const CardVersions::Version& v : versions)
        rows.push_back({ QString::number(v.versione),
            v.utente,
            v.stazione,
            shownStamp(v.quando),
            v.closed ? QStringLiteral("Chiusa") : QStringLiteral("Riaperta") });
    fill(m_table, rows);
    intro->setBuddy(m_table);

    m_changesTitle = new QLabel(this);
    m_changes = listTable({ QStringLiteral("Giorno"),
                              QStringLiteral("Organizzazione"),
                              QStringLiteral("Turno"),
                              QStringLiteral("Prima"),
                              QStringLiteral("Dopo") },
        this,
        QStringLiteral("differenze"));

    auto* buttons = new QHBoxLayout;
    const std::pair<CardVersions::File, QString> files[] = {
        { CardVersions::File::WorksheetA, QStringLiteral("Salva Foglio &A") },
        { CardVersions::File::WorksheetB, QStringLiteral("Salva Foglio &B") },
        { CardVersions::File::Hours, QStringLiteral("Salva &Ore del Mese") },
    };
    // Matched to files by position, so the two lists have to keep the same order.
    const QStringList names { QStringLiteral("SaveSheetA"), QStringLiteral("SaveSheetB"), QStringLiteral("SaveHours") };
    int i = 0;
    for (const auto& entry : files) {
        auto* b = new QPushButton(entry.second, this);
        b->setObjectName(names.at(i++));
        b->setEnabled(!versions.isEmpty());
        // Copied so that the handler captures the value; entry refers to a local array that is
        // gone by the time the button is clicked.
        const CardVersions::File which = entry.first;
        connect(b, &QPushButton::clicked, this, [this, which] { saveFile(which); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Alt+&C"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiudi"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_changesTitle);
    layout->addWidget(m_changes, 2);
    layout->addLayout(buttons);
    resize(720, 480);

    // Connected only now, when the title and the lower table exist, since showChanges() writes to
    // both and the selectRow() below can already set it off.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &VersionsDialog::showChanges);
    if (!versions.isEmpty())
        m_table->selectRow(int(versions.size()) - 1); // the latest is what one looks for first
    // With no versions nothing is selected and no signal comes, so this call sets the blank state.
    showChanges();
}

// 0 doubles as the sign for no selection, which both callers test before they touch the base.
int VersionsDialog::chosen() const
{
    const int row = m_table->currentRow();
    return row >= 0 && row < m_versions.size() ? m_versions.at(row).versione : 0;
}

// Compares the chosen version with the one in the row above, not with its number less one: if the
// list holds 1, 2 and 4, choosing 4 shows the changes from 2. The top row has nothing above it and
// gets a text instead of rows.
void VersionsDialog::showChanges()
{
    const int v = chosen();
    const int row = m_table->currentRow();
    if (v == 0 || row <= 0) {
        m_changesTitle->setText(
            v == 0 ? QString() : QStringLiteral("Versione %1: la prima, nulla a confronto.").arg(v));
        fill(m_changes, {});
        return;
    }
    const int before = m_versions.at(row - 1).versione;
    auto changes = CardVersions::diff(*m_session.infoBase(), m_anno, m_mese, before, v);
    if (!changes) {
        Messages::stop(this, changes.error());
        return;
    }
    // Without a gmemory table or a stored name the page letter stands in; a change with a null
    // page gets an empty cell.
    const Cursor* g = m_session.table(Table::gmemory);
    const auto orgName = [&](QChar page) {
        if (page.isNull())
            return QString();
        const QString name = g ? g->trimmed(page == QLatin1Char('A') ? Field::orga : Field::orga01) : QString();
        return name.isEmpty() ? QString(page) : name;
    };
    // A change with giorno 0 has no date to print and leaves the first cell blank. Values of
    // several lines are joined to fit one row: a value with the lines x and y is shown as "x / y".
    QVector<QStringList> rows;
    for (const CardHistory::Change& c : changes.value())
        rows.push_back({ c.giorno > 0 ? shownDate(QDate(m_anno, m_mese, c.giorno)) : QString(),
            orgName(c.orga),
            CardHistory::columnName(c.colonna),
            c.prima.trimmed().replace(QLatin1Char('\n'), QLatin1String(" / ")),
            c.dopo.trimmed().replace(QLatin1Char('\n'), QLatin1String(" / ")) });
    m_changesTitle->setText(
        QStringLiteral("Celle cambiate dalla versione %1 alla versione %2: %3").arg(before).arg(v).arg(rows.size()));
    fill(m_changes, rows);
}

// Goes from base to disk in steps that may each end it: read the version, get its bytes, ask for a
// path, test the path, write. Only when all have passed does the user see the confirmation.
void VersionsDialog::saveFile(CardVersions::File which)
{
    const int v = chosen();
    if (v == 0)
        return;
    auto version = CardVersions::read(*m_session.infoBase(), m_anno, m_mese, v);
    if (!version) {
        Messages::stop(this, version.error());
        return;
    }
    // Checked before a file is asked for: a damaged one is never written out.
    auto bytes = CardVersions::file(version.value(), which);
    if (!bytes) {
        Messages::stop(this, bytes.error());
        return;
    }
    const QString what = which == CardVersions::File::Hours ? QStringLiteral("Ore")
        : which == CardVersions::File::WorksheetB           ? QStringLiteral("Foglio B")
                                                            : QStringLiteral("Foglio A");
    // For sheet B of March 2024, version 2, the proposed name is "Foglio B 2024-03 versione
    // 2.pdf"; with the year before the month, the names of one kind sort by date.
    const QString path = FileChoice::save(this,
        QStringLiteral("Salva il PDF archiviato"),
        QStringLiteral("%1 %2-%3 versione %4.pdf")
            .arg(what)
            .arg(m_anno, 4, 10, QLatin1Char('0'))
            .arg(m_mese, 2, 10, QLatin1Char('0'))
            .arg(v),
        QStringLiteral("Documento PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (const QString why = OutputTarget::refusal(path); !why.isEmpty()) {
        Messages::stop(this, why);
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
    // failed write leaves an earlier file of that name as it was. The tests below run left to
    // right, and the commit is not reached after a failure.
    QSaveFile file(path);
    const QString cannot = QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(path));
    if (!file.open(QIODevice::WriteOnly) || !SavedFile::write(file, bytes.value()) || !SavedFile::commit(file)) {
        Messages::stop(this, makeError(ErrorKind::Io, SavedFile::failure(file, path, cannot), file.errorString()));
        return;
    }
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio"),
        { QStringLiteral("PDF della versione %1 scritto in %2.").arg(v).arg(QDir::toNativeSeparators(path)) });
}

// A failure is shown over parent because there is no dialog yet. A month with no versions is not a
// failure: the dialog opens, says so and has its save buttons disabled.
void VersionsDialog::run(Session& session, QWidget* parent, int anno, int mese)
{
    auto versions = CardVersions::list(*session.infoBase(), anno, mese);
    if (!versions) {
        Messages::stop(parent, versions.error());
        return;
    }
    VersionsDialog dialog(session, anno, mese, versions.value(), parent);
    dialog.exec();
}
