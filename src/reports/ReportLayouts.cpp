/*
 * Turns stored records into Report values: headings, weighted columns, rows of text cells and
 * notes, with no positions on a page. The ReportData functions read a table and sort it; the
 * layout functions take such a list, or one card, in the order given and fill the rows from it.
 * Cells and columns are matched by position alone, so a column added or moved needs the same
 * change in the code that fills the rows. The time of printing is handed in by the caller and not
 * read here.
 */
#include "reports/ReportLayouts.h"
#include "common/FileNames.h"

#include "access/Rights.h"
#include "common/Collation.h"
#include "common/Dates.h"
#include "common/Vocabulary.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"

#include <QLocale>

#include <algorithm>

namespace {

// Built once at the first call. Naming the language outright keeps the amounts in Italian form
// whatever the locale of the machine.
const QLocale& italian()
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}

// Amounts stay whole cents until this point and become text with two decimals: 1234567 gives
// "12.345,67".
QString money(qint64 cents) { return italian().toString(double(cents) / 100.0, 'f', 2); }

// A missing or invalid date prints as a dash, so the cell does not look forgotten.
QString shortDate(const QDate& d) { return d.isValid() ? shownDate(d) : QStringLiteral("-"); }

// The weekly pattern of one organisation ("wd0" or "wd10"), one weekday a line, days without a
// fixed shift left out. A stored value counts only when it is one of the shift kinds.
QString patternSummary(const Record& worker, const QString& prefix)
{
    static const char* const kDays[] = { "Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom" };
    const QStringList& service = Support().service;
    QStringList lines;
    // The day number is appended to the prefix to name the field: "wd0" reads wd01 to wd07, "wd10"
    // reads wd101 to wd107. Day 1 is Monday, hence kDays[d - 1].
    for (int d = 1; d <= 7; ++d) {
        const QString value = worker.trimmed(prefix + QString::number(d));
        if (value.isEmpty())
            continue;
        // Row 0 of the list is passed over, so a value matching just that entry adds no line. The
        // match ignores case and the list's own spelling is printed, not the stored one.
        for (int row = 1; row < service.size(); ++row) {
            if (QString::compare(service.at(row).trimmed(), value, Qt::CaseInsensitive) == 0) {
                lines << QString::fromLatin1(kDays[d - 1]) + QLatin1Char(' ') + service.at(row).trimmed();
                break;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// One labelled line for each number filled in, in the order of the table below; a worker with none
// gets an empty cell.
QString phones(const Record& worker)
{
    const std::pair<const char*, const char*> kinds[]
        = { { "tel_casa", "Casa" }, { "tel_uffici", "Uff." }, { "tel_mobile", "Cell." }, { "tel_fax", "Fax" } };
    QStringList lines;
    for (const auto& [field, label] : kinds) {
        const QString n = worker.trimmed(QString::fromLatin1(field));
        if (!n.isEmpty())
            lines << QString::fromLatin1(label) + QLatin1Char(' ') + n;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

namespace ReportLayouts {

// The list's own length is the upper bound, so the index stays inside it: month 3 reads entry 2.
QString monthName(int month)
{
    const QStringList& months = Support().yearmonth;
    return month >= 1 && month <= months.size() ? months.at(month - 1).trimmed() : QString();
}

// Without a valid month the year stands alone: period(2024, 0) gives "2024".
QString period(int year, int month)
{
    const QString name = monthName(month);
    return name.isEmpty() ? QString::number(year) : name + QLatin1Char(' ') + QString::number(year);
}

// One card holds the days of both organisations. GetData unpacks them into two arrays, and the
// organisation asked for decides which one fills the table; the note at the foot belongs to the
// card and is the same for both.
Report worksheet(const Record& card,
    int organisation,
    const QString& orgName,
    const QSet<QDate>& localHolidays,
    const QDateTime& printedAt)
{
    // Any number other than 2 is treated as organisation 1.
    const bool second = organisation == 2;
    // A null card is read as year 0 and month 0 rather than asked for its fields.
    const int year = int(card.isNull() ? 0 : card.integer(Field::anno));
    const int month = int(card.isNull() ? 0 : card.integer(Field::mese));
    DayArray wt;
    DayArray wtk;
    CardStore::GetData(card, wt, wtk);
    DayLabels dd;
    const MonthLabels labels = MonthGrid::ShowMonth(year, month, localHolidays, wt, wtk, dd);
    // A reference to one of the two local arrays, not a copy.
    const DayArray& days = second ? wtk : wt;

    Report r;
    r.name = second ? QStringLiteral("r01_b_workmonthsheet") : QStringLiteral("r01_a_workmonthsheet");
    r.title = orgName.trimmed().isEmpty()
        ? (second ? QStringLiteral("Organizzazione B") : QStringLiteral("Organizzazione A"))
        : orgName.trimmed();
    r.subtitle = QStringLiteral("Foglio di lavoro di %1").arg(period(year, month));
    r.fileStem = FileNames::month(QStringLiteral("Turni"), year, month);
    r.orientation = QPageLayout::Landscape;
    r.bodyPoints = 10.0;
    // A starting value: with fitPages set, the painter raises the padding while the month still
    // fits on its sheet.
    r.cellPaddingMm = 0.5;
    r.fitPages = 1; // a month on one sheet for the wall, whatever the length of the names
    // The painter puts this text beside a swatch in the grey of the shaded rows, so it has to name
    // what Shaded stands for below.
    r.legend = QStringLiteral("giorni festivi");
    // The weights add up to 13.95, so the day column takes about 5 percent of the width and each
    // of the other six about 16 percent.
    r.columns = { { QStringLiteral("Giorno"), 0.75 },
        { QStringLiteral("Mattino Guardia"), 2.2 },
        { QStringLiteral("Pomeriggio Guardia"), 2.2 },
        { QStringLiteral("Notte Guardia"), 2.2 },
        { QStringLiteral("Mattino Servizio"), 2.2 },
        { QStringLiteral("Pomeriggio Servizio"), 2.2 },
        { QStringLiteral("Note"), 2.2 } };
    const int daysInMonth = GetDaysOfMonth(year, month);
    for (int day = 1; day <= daysInMonth; ++day) {
        ReportRow row;
        row.cells << labels[day - 1].text;
        // This order must follow the headings above: three guard shifts, two service shifts, then
        // the note. Labels count days from 0, while the day array counts them from 1.
        for (int column : { DayArray::MorningGuard,
                 DayArray::AfternoonGuard,
                 DayArray::NightGuard,
                 DayArray::MorningService,
                 DayArray::AfternoonService,
                 DayArray::Note })
            row.cells << days.text(day, column).trimmed();
        row.style = days.holiday(day) ? ReportRow::Style::Shaded : ReportRow::Style::Normal;
        r.rows.push_back(row);
    }
    // The painter shows this when the loop above has added no row.
    r.emptyText = QStringLiteral("La scheda non ha un mese valido.");
    const QString note = card.isNull() ? QString() : card.text(Field::annota).trimmed();
    if (!note.isEmpty()) {
        r.notesHeading = QStringLiteral("Note");
        r.notes << note;
    }
    r.printedAt = printedAt;
    return r;
}

// The rows must arrive with those of one organisation next to each other, since a group ends where
// the name changes. An organisation found in two separate runs would get two sections and two
// totals.
Report
sinossi(const QVector<ShiftStatistics::StatusRow>& tlSinossi, const QString& periodText, const QDateTime& printedAt)
{
    using ShiftStatistics::StatusRow;
    Report r;
    r.name = QStringLiteral("r02_workmonthsheet_sinossi");
    r.title = QStringLiteral("Sinossi dei fogli di lavoro");
    r.subtitle = periodText;
    r.orientation = QPageLayout::Landscape;
    r.bodyPoints = 9.5;
    r.cellPaddingMm = 0.8;
    // Two short lines each, so that the headings fit narrow number columns without breaking words.
    const QString kinds[] = { QStringLiteral("Matt.\nGuardia"),
        QStringLiteral("Matt.\nServizio"),
        QStringLiteral("Pom.\nGuardia"),
        QStringLiteral("Pom.\nServizio"),
        QStringLiteral("Notte\nGuardia") };
    // Fourteen columns in all: the name, two groups of five counts and a total, and the grand
    // total. The painter joins neighbours that share a group under one band, so a group's columns
    // must stay together.
    r.columns.push_back({ QStringLiteral("Turnista"), 3.4 });
    for (const QString& group : { QStringLiteral("Giorni feriali"), QStringLiteral("Giorni festivi") }) {
        for (const QString& k : kinds)
            r.columns.push_back({ k, 1.05, Qt::AlignRight, group });
        r.columns.push_back({ QStringLiteral("Totale"), 1.3, Qt::AlignRight, group });
    }
    r.columns.push_back({ QStringLiteral("Totale\ngenerale"), 1.4, Qt::AlignRight });
    r.notes << QStringLiteral("Matt. = mattino, Pom. = pomeriggio; i totali sono i valori dei turni delle "
                              "configurazioni globali.");

    // Gives the fourteen cells in column order, for workers and totals alike, so both line up. The
    // counts must come in the order of kinds. With 1234500 and 50000 cents the last cell is
    // "12.845,00".
    auto cellsOf = [](const QString& name,
                       const std::array<int, 5>& n,
                       qint64 nCents,
                       const std::array<int, 5>& h,
                       qint64 hCents) {
        QStringList cells { name };
        for (int v : n)
            cells << QString::number(v);
        cells << money(nCents);
        for (int v : h)
            cells << QString::number(v);
        cells << money(hCents) << money(nCents + hCents);
        return cells;
    };

    // The step is missing on purpose: the inner loop moves i. It takes at least the row the key
    // was read from, so the outer loop moves on.
    for (int i = 0; i < tlSinossi.size();) {
        // Trimmed and case-folded, so "Alfa" and "ALFA " form one group; the heading shows the
        // spelling of its first row.
        const QString key = tlSinossi.at(i).oac.trimmed().toCaseFolded();
        const QString org = tlSinossi.at(i).oac.trimmed();
        r.rows.push_back(
            { { org.isEmpty() ? QStringLiteral("(organizzazione senza nome)") : org }, ReportRow::Style::Section });
        // The sums start again from zero for each group; no total runs across organisations.
        std::array<int, 5> n {};
        std::array<int, 5> h {};
        qint64 nCents = 0;
        qint64 hCents = 0;
        for (; i < tlSinossi.size() && tlSinossi.at(i).oac.trimmed().toCaseFolded() == key; ++i) {
            const StatusRow& s = tlSinossi.at(i);
            r.rows.push_back({ cellsOf(s.turnista.trimmed(), s.n, s.nTotalCents, s.h, s.hTotalCents) });
            for (int k = 0; k < 5; ++k) {
                n[k] += s.n[k];
                h[k] += s.h[k];
            }
            nCents += s.nTotalCents;
            hCents += s.hTotalCents;
        }
        r.rows.push_back({ cellsOf(QStringLiteral("Totale ") + org, n, nCents, h, hCents), ReportRow::Style::Total });
    }
    r.emptyText = QStringLiteral("Nessun turno assegnato nella scheda.");
    r.printedAt = printedAt;
    return r;
}

// Rows keep the order of the list, while the subtitle states surname and first name, so the caller
// must pass a list already sorted by ReportData::cListOfT.
Report workers(const QVector<Record>& cListOfT, const QString& orga, const QString& orga01, const QDateTime& printedAt)
{
    Report r;
    r.name = QStringLiteral("r02_turnisti");
    r.title = QStringLiteral("Elenco dei turnisti");
    r.fileStem = QStringLiteral("Turnisti");
    r.subtitle = cListOfT.size() == 1 ? QStringLiteral("1 turnista, ordinato per cognome e nome")
                                      : QStringLiteral("%1 turnisti, ordinati per cognome e nome").arg(cListOfT.size());
    r.orientation = QPageLayout::Landscape;
    r.bodyPoints = 9.5;
    auto orgHeader = [](const QString& name, const char* fallback) {
        return QStringLiteral("Turni fissi ")
            + (name.trimmed().isEmpty() ? QString::fromLatin1(fallback) : name.trimmed());
    };
    r.columns = { { QStringLiteral("Cod."), 0.6, Qt::AlignRight },
        { QStringLiteral("Cognome e Nome"), 2.8 },
        { QStringLiteral("Telefoni"), 2.4 },
        { orgHeader(orga, "A"), 2.9 },
        { orgHeader(orga01, "B"), 2.9 },
        { QStringLiteral("Escluso dai turni"), 1.0, Qt::AlignCenter } };
    for (const Record& w : cListOfT) {
        ReportRow row;
        // The outer trim drops the blank left when surname or first name is missing. Phones and
        // patterns may hold several lines, and the row grows to its tallest cell.
        row.cells << QString::number(w.integer(Field::codice))
                  << (w.trimmed(Field::tcognome) + QLatin1Char(' ') + w.trimmed(Field::tnome)).trimmed() << phones(w)
                  << patternSummary(w, QStringLiteral("wd0")) << patternSummary(w, QStringLiteral("wd10"))
                  << (w.integer(Field::escludi) == 1 ? QStringLiteral("sì") : QString());
        r.rows.push_back(row);
    }
    r.emptyText = QStringLiteral("Nessun turnista in archivio.");
    r.printedAt = printedAt;
    return r;
}

// As with the workers, the order named in the subtitle is that of the list handed in, which
// ReportData::lUsers provides.
Report users(const QVector<Record>& lUsers, const QDateTime& printedAt)
{
    Report r;
    r.name = QStringLiteral("r02_listautenti");
    r.title = QStringLiteral("Lista degli utenti autorizzati");
    r.fileStem = QStringLiteral("Utenti");
    r.subtitle = QStringLiteral("ordinati per ruolo e codice");
    r.orientation = QPageLayout::Landscape;
    r.bodyPoints = 9.5;
    r.columns = { { QStringLiteral("Ruolo"), 2.0 },
        { QStringLiteral("Codice Utente"), 2.0 },
        { QStringLiteral("Sigla"), 1.5 }, // ten capitals on one line
        { QStringLiteral("Valido dal"), 1.1 },
        { QStringLiteral("Valido al"), 1.1 },
        { QStringLiteral("Nome Utente"), 2.8 },
        { QStringLiteral("Operazioni permesse"), 3.1 } };
    for (const Record& u : lUsers) {
        // The stored rights become readable captions; a user with none gets "nessuna" instead of a
        // blank cell.
        const QStringList granted = Rights::grantedCaptions(u.text(Field::urights));
        ReportRow row;
        row.cells << u.trimmed(Field::uprofile) << u.trimmed(Field::uname) << u.trimmed(Field::sigla)
                  << shortDate(u.date(Field::vdal)) << shortDate(u.date(Field::val)) << u.trimmed(Field::luname)
                  << (granted.isEmpty() ? QStringLiteral("nessuna") : granted.join(QStringLiteral(", ")));
        r.rows.push_back(row);
    }
    r.emptyText = QStringLiteral("Nessun utente autorizzato.");
    r.printedAt = printedAt;
    return r;
}

} // namespace ReportLayouts

namespace ReportData {

// Sorts its own copy, so the caller's list keeps its order. The sort is stable: workers with equal
// surname and first name stay in the order they came.
QVector<Record> cListOfT(QVector<Record> employees)
{
    std::stable_sort(employees.begin(), employees.end(), [](const Record& a, const Record& b) {
        // The first name counts only between equal surnames. Both are trimmed, so stray blanks do
        // not move a worker.
        if (const int c = Collation::compare(a.trimmed(Field::tcognome), b.trimmed(Field::tcognome)); c != 0)
            return c < 0;
        return Collation::less(a.trimmed(Field::tnome), b.trimmed(Field::tnome));
    });
    return employees;
}

Result<QVector<Record>> cListOfT(const Database& infoBase)
{
    auto rows = infoBase.selectAll(Table::employee);
    // A failed read goes back with the database's own error, so it cannot be mistaken for an empty
    // table.
    if (!rows)
        return rows.error();
    return cListOfT(rows.value());
}

QVector<Record> lUsers(QVector<Record> users)
{
    // Roles and codes are compared by character without regard to case, not through Collation as
    // the workers' names are.
    std::stable_sort(users.begin(), users.end(), [](const Record& a, const Record& b) {
        if (const int c = QString::compare(a.trimmed(Field::uprofile), b.trimmed(Field::uprofile), Qt::CaseInsensitive);
            c != 0)
            return c < 0;
        return QString::compare(a.trimmed(Field::uname), b.trimmed(Field::uname), Qt::CaseInsensitive) < 0;
    });
    return users;
}

Result<QVector<Record>> lUsers(const Database& infoBase)
{
    auto rows = infoBase.selectAll(Table::USERS);
    if (!rows)
        return rows.error();
    return lUsers(rows.value());
}

} // namespace ReportData
