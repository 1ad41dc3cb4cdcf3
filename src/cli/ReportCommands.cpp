#include "cli/ReportCommands.h"

#include "cli/CliSession.h"
#include "reports/ReportLayouts.h"
#include "reports/ReportPainter.h"
#include "reports/ShiftStatistics.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"
#include "shell/Clock.h"

#include <QDir>
#include <QSaveFile>

namespace {

const QString kStatsUsage = QStringLiteral("Uso: brivo-cli stats ANNO MESE [--format text|csv] [--output FILE] "
                                           "--user CODICE [--password-file FILE]");
const QString kPrintUsage = QStringLiteral("Uso: brivo-cli print worksheet ANNO MESE --org A|B --output FILE.pdf\n"
                                           "     brivo-cli print stats ANNO MESE --output FILE.pdf\n"
                                           "     brivo-cli print workers --output FILE.pdf\n"
                                           "     brivo-cli print users --output FILE.pdf\n"
                                           "     (sempre con --user CODICE [--password-file FILE])");

// The words of the command line that are not options, leaving the login options to the session.
QStringList positionals(const CliContext& ctx)
{
    QStringList words;
    const QStringList& a = ctx.args;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) == QLatin1String("--user") || a.at(i) == QLatin1String("--password-file")) {
            ++i;
            continue;
        }
        if (a.at(i).startsWith(QLatin1String("--")))
            continue;
        words << a.at(i);
    }
    return words;
}

bool knownOptionsOnly(const CliContext& ctx, QString& unknown)
{
    for (const QString& a : ctx.args) {
        if (!a.startsWith(QLatin1String("--")))
            continue;
        const QString name = a.section(QLatin1Char('='), 0, 0);
        if (name != QLatin1String("--user") && name != QLatin1String("--password-file")) {
            unknown = a;
            return false;
        }
    }
    return true;
}

bool yearMonth(const QStringList& words, int at, int& year, int& month)
{
    if (words.size() < at + 2)
        return false;
    bool okYear = false;
    bool okMonth = false;
    year = words.at(at).toInt(&okYear);
    month = words.at(at + 1).toInt(&okMonth);
    return okYear && okMonth && year >= 1 && year <= 9999 && month >= 1 && month <= 12;
}

// The card of that month with its holiday flags laid out as the month grid does.
struct LoadedCard
{
    Record record;
    DayArray wt;
    DayArray wtk;
};

Result<LoadedCard> loadCard(Session& session, int year, int month)
{
    Cursor* cards = session.table(QStringLiteral("monthcrd"));
    if (!cards->seek(CardStore::cardKey(year, month), Cursor::Match::Exact))
        return makeError(ErrorKind::NotFound,
            QStringLiteral("Nessuna scheda di lavoro per %1.").arg(ReportLayouts::period(year, month)));
    LoadedCard card;
    card.record = cards->record();
    CardStore::GetData(card.record, card.wt, card.wtk);
    DayLabels dd;
    MonthGrid::ShowMonth(
        year, month, ReportData::localHolidays(session.table(QStringLiteral("lmh"))->rows()), card.wt, card.wtk, dd);
    return card;
}

Record options(Session& session)
{
    Cursor* g = session.table(QStringLiteral("gmemory"));
    g->first();
    return g->record();
}

QVector<ShiftStatistics::StatusRow> statistics(Session& session, const LoadedCard& card)
{
    const Record o = options(session);
    return ShiftStatistics::sorted(ShiftStatistics::count(card.wt,
        card.wtk,
        o.trimmed(QStringLiteral("orga")),
        o.trimmed(QStringLiteral("orga01")),
        ShiftStatistics::ShiftValues::fromOptions(o)));
}

QString cellText(const ShiftStatistics::StatusRow& row, int column)
{
    const QVariant v = ShiftStatistics::columnValue(row, column);
    if (ShiftStatistics::isTotalColumn(column))
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

QString csvField(const QString& s)
{
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s != s.trimmed()) {
        QString q = s;
        q.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return s;
}

QString asCsv(const QVector<ShiftStatistics::StatusRow>& rows)
{
    QString out = ShiftStatistics::columnNames().join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const auto& row : rows) {
        QStringList cells;
        for (int c = 0; c < ShiftStatistics::columnNames().size(); ++c)
            cells << csvField(cellText(row, c));
        out += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

QString asText(const QVector<ShiftStatistics::StatusRow>& rows)
{
    const QStringList& names = ShiftStatistics::columnNames();
    QVector<int> width(names.size());
    for (int c = 0; c < names.size(); ++c) {
        width[c] = int(names.at(c).size());
        for (const auto& row : rows)
            width[c] = std::max(width[c], int(cellText(row, c).size()));
    }
    auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int c = 0; c < cells.size(); ++c)
            padded << (c < 2 ? cells.at(c).leftJustified(width[c]) : cells.at(c).rightJustified(width[c]));
        return padded.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    };
    QString out = line(names);
    for (const auto& row : rows) {
        QStringList cells;
        for (int c = 0; c < names.size(); ++c)
            cells << cellText(row, c);
        out += line(cells);
    }
    if (rows.isEmpty())
        out += QStringLiteral("(nessun turno assegnato nella scheda)\n");
    return out;
}

Result<void> writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return makeError(ErrorKind::Io,
            QStringLiteral("Impossibile scrivere il file %1.").arg(QDir::toNativeSeparators(path)),
            file.errorString());
    return {};
}

} // namespace

int cmdStats(CliContext& ctx)
{
    const QString format
        = ctx.has(QStringLiteral("--format")) ? ctx.take(QStringLiteral("--format")) : QStringLiteral("text");
    const QString output = ctx.take(QStringLiteral("--output"));
    QString unknown;
    if (!knownOptionsOnly(ctx, unknown))
        return ctx.usage(QStringLiteral("Opzione non riconosciuta: %1\n%2").arg(unknown, kStatsUsage));
    if (format != QLatin1String("text") && format != QLatin1String("csv"))
        return ctx.usage(QStringLiteral("Formato non valido: %1 (text o csv).").arg(format));
    const QStringList words = positionals(ctx);
    int year = 0;
    int month = 0;
    if (words.size() != 2 || !yearMonth(words, 0, year, month))
        return ctx.usage(QStringLiteral("Indicare anno e mese (1-12).\n") + kStatsUsage);

    auto session = openCliSession(ctx);
    if (!session)
        return ctx.fail(session.message());
    auto card = loadCard(*session.value(), year, month);
    if (!card)
        return ctx.fail(card.message());
    const auto rows = statistics(*session.value(), card.value());
    const QString text = format == QLatin1String("csv") ? asCsv(rows) : asText(rows);
    if (output.isEmpty()) {
        ctx.out << text;
        return 0;
    }
    if (auto r = writeText(output, text); !r)
        return ctx.fail(r.message());
    ctx.out << QStringLiteral("Sinossi di %1 scritta in %2.")
                   .arg(ReportLayouts::period(year, month), QDir::toNativeSeparators(output))
            << Qt::endl;
    return 0;
}

int cmdPrint(CliContext& ctx)
{
    const QString output = ctx.take(QStringLiteral("--output"));
    const QString org = ctx.take(QStringLiteral("--org"));
    QString unknown;
    if (!knownOptionsOnly(ctx, unknown))
        return ctx.usage(QStringLiteral("Opzione non riconosciuta: %1\n%2").arg(unknown, kPrintUsage));
    const QStringList words = positionals(ctx);
    const QString what = words.value(0);
    int year = 0;
    int month = 0;
    const bool monthly = what == QLatin1String("worksheet") || what == QLatin1String("stats");
    if (monthly) {
        if (words.size() != 3 || !yearMonth(words, 1, year, month))
            return ctx.usage(QStringLiteral("Indicare anno e mese (1-12).\n") + kPrintUsage);
    } else if ((what != QLatin1String("workers") && what != QLatin1String("users")) || words.size() != 1) {
        return ctx.usage(kPrintUsage);
    }
    int organisation = 0;
    if (what == QLatin1String("worksheet")) {
        if (org.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
            organisation = 1;
        else if (org.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0)
            organisation = 2;
        else
            return ctx.usage(QStringLiteral("Indicare l'organizzazione con --org A oppure --org B."));
    } else if (!org.isEmpty()) {
        return ctx.usage(QStringLiteral("L'opzione --org vale solo per print worksheet."));
    }
    if (output.isEmpty())
        return ctx.usage(QStringLiteral("Indicare il file PDF con --output FILE.pdf."));

    auto opened = openCliSession(ctx);
    if (!opened)
        return ctx.fail(opened.message());
    Session& session = *opened.value();
    Report report;
    if (what == QLatin1String("users")) {
        if (auto r = requireAdministrator(session); !r)
            return ctx.fail(r.message());
        auto users = ReportData::lUsers(*session.infoBase());
        if (!users)
            return ctx.fail(users.message());
        report = ReportLayouts::users(users.value(), Clock::now());
    } else if (what == QLatin1String("workers")) {
        auto list = ReportData::cListOfT(*session.infoBase());
        if (!list)
            return ctx.fail(list.message());
        const Record o = options(session);
        report = ReportLayouts::workers(
            list.value(), o.trimmed(QStringLiteral("orga")), o.trimmed(QStringLiteral("orga01")), Clock::now());
    } else {
        auto card = loadCard(session, year, month);
        if (!card)
            return ctx.fail(card.message());
        if (what == QLatin1String("stats")) {
            report = ReportLayouts::sinossi(
                statistics(session, card.value()), ReportLayouts::period(year, month), Clock::now());
        } else {
            const Record o = options(session);
            report = ReportLayouts::worksheet(card.value().record,
                organisation,
                o.trimmed(organisation == 2 ? QStringLiteral("orga01") : QStringLiteral("orga")),
                ReportData::localHolidays(session.table(QStringLiteral("lmh"))->rows()),
                Clock::now());
        }
    }
    auto pages = ReportPainter::writePdf(report, output);
    if (!pages)
        return ctx.fail(pages.message());
    ctx.out << QStringLiteral("%1 scritto in %2 (%3 %4).")
                   .arg(report.title, QDir::toNativeSeparators(output))
                   .arg(pages.value())
                   .arg(pages.value() == 1 ? QStringLiteral("pagina") : QStringLiteral("pagine"))
            << Qt::endl;
    return 0;
}
