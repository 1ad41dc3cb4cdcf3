// The floor of a reading command of brivo-cli: a bare Qt client that makes the same login (the user's
// row, the failed-attempt row, the Argon2id check) and the same queries, and writes the same kind of
// output, with nothing of Brivo's own code.
//
//   bare-client BASE USER PASSWORD_FILE show|stats|ledger|ical|xlsx|list YEAR [MONTH] [OUTPUT]
//
// BASE is the SQLite file or a postgresql:// URI. Only bare-client-xlsx links the spreadsheet library,
// as only the workbook needs it.
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QTimeZone>
#include <QUrl>

#include <sodium.h>
#ifdef BARE_XLSX
#include <xlsxwriter.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

QString dayField(QChar page, int day) { return QStringLiteral("%1%2").arg(page).arg(day, 2, 10, QLatin1Char('0')); }

// The six slots of a stored day text.
QStringList daySlots(const QString& text)
{
    // Each slot is 39 characters wide, and the one stored at 119 is placed last, as index 5; the
    // counts and the calendar stop before it. Reading past the end of a short text gives an empty
    // string, so six entries come back for any input.
    QStringList out;
    for (int start : { 0, 39, 79, 159, 199, 119 })
        out << text.mid(start, 39).trimmed();
    return out;
}

// Makes the queries and the hash check of a login in turn; an unreadable file, a failed query, an
// unknown user or a wrong password all give false.
bool login(QSqlDatabase& db, const QString& user, const QString& passwordFile)
{
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Trimming drops the line's end; the check is made on the capital form, so the file may hold
    // small letters.
    const QByteArray password = f.readLine().trimmed().toUpper();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT failures FROM login_attempt WHERE uname = ?"));
    q.addBindValue(user);
    if (!q.exec())
        return false;
    // Read only for its cost: the number of failures decides nothing here.
    while (q.next()) { }
    q.prepare(QStringLiteral("SELECT upass FROM \"USERS\" WHERE uname = ? AND deleted = 0"));
    q.addBindValue(user);
    if (!q.exec() || !q.next())
        return false;
    const QByteArray stored = q.value(0).toString().trimmed().toLatin1();
    q.finish();
    // sodium_init returns 1 when the library was already set up, so only a negative value is a
    // failure. The verify takes the cost and salt from the stored string and returns 0 on a match.
    return sodium_init() >= 0
        && crypto_pwhash_str_verify(stored.constData(), password.constData(), quint64(password.size())) == 0;
}

// The order matters: anno, mese, g01 to g31, k01 to k31. readCards finds the day texts by
// position, so a column added or moved here changes its index sum.
QString cardFields()
{
    QStringList f { QStringLiteral("anno"), QStringLiteral("mese") };
    for (QChar page : { QLatin1Char('g'), QLatin1Char('k') })
        for (int d = 1; d <= 31; ++d)
            f << dayField(page, d);
    return f.join(QStringLiteral(", "));
}

// Each card asked for as its two organisations' 31 rows of six slots.
using Card = std::array<std::array<QStringList, 31>, 2>;
// A month of 0 reads every card of the year, in month order. A failed query and a year without
// cards both give an empty list.
QVector<Card> readCards(QSqlDatabase& db, int year, int month)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM monthcrd WHERE deleted = 0 AND anno = ?%2 ORDER BY mese")
                  .arg(cardFields(), month > 0 ? QStringLiteral(" AND mese = ?") : QString()));
    q.addBindValue(year);
    if (month > 0)
        q.addBindValue(month);
    QVector<Card> cards;
    if (!q.exec())
        return cards;
    while (q.next()) {
        Card c;
        // The day texts follow the two key columns: page 1, d = 2 reads column 2 + 31 + 2 = 35,
        // which is k03.
        for (int page = 0; page < 2; ++page)
            for (int d = 0; d < 31; ++d)
                c[size_t(page)][size_t(d)] = daySlots(q.value(2 + page * 31 + d).toString());
        cards.push_back(c);
    }
    return cards;
}

QSet<QDate> holidays(QSqlDatabase& db, int year, int month)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT hdate FROM lmh WHERE deleted = 0 AND hdate >= ? AND hdate <= ?"));
    q.addBindValue(QDate(year, month, 1));
    // The month's last day, found from the next month's first: for February 2024, 1 March less a
    // day is the 29th.
    q.addBindValue(QDate(year, month, 1).addMonths(1).addDays(-1));
    QSet<QDate> out;
    if (q.exec())
        while (q.next())
            out.insert(q.value(0).toDate());
    return out;
}

// Slots by worker, as the statistics count them.
QStringList counted(const QVector<Card>& cards)
{
    // A worker's first slot inserts five zeros. Keys are lower-cased, so the same name in another
    // case adds to the same row.
    QHash<QString, std::array<int, 5>> counts;
    for (const Card& c : cards)
        for (const auto& page : c)
            for (const QStringList& day : page)
                for (int s = 0; s < 5; ++s)
                    if (!day.at(s).isEmpty())
                        ++counts[day.at(s).toLower()][size_t(s)];
    QStringList lines;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QString line = it.key().leftJustified(30);
        for (int n : it.value())
            line += QString::number(n).rightJustified(12);
        lines << line;
    }
    // A QHash's order can differ from run to run; sorting, by the name each line starts with,
    // makes the output repeatable.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// Opens the base, logs in, then runs the one mode asked for. Returns 2 for too few arguments or a
// workbook asked of the build without the library, and 1 for a failed step or when no card is
// found. The list mode needs YEAR on the command line too, though it ignores it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 6)
        return 2;
    const QString base = a.at(1), mode = a.at(4);
    const int year = a.at(5).toInt();
    const int month = a.size() > 6 ? a.at(6).toInt() : 0;
    const QString output = a.size() > 7 ? a.at(7) : QString();
    QSqlDatabase db;
    if (base.startsWith(QLatin1String("postgresql://"))) {
        const QUrl url(base);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(base);
    }
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    if (!login(db, a.at(2), a.at(3))) {
        std::fprintf(stderr, "login refused\n");
        return 1;
    }
    QTextStream out(stdout);
    if (mode == QLatin1String("list")) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT anno, mese, modifyby, modify, howmany FROM monthcrd WHERE deleted = 0 "
                              "ORDER BY anno DESC, mese DESC"));
        while (q.next())
            out << QStringLiteral("%1 - %2\tmodificata da %3 il %4\t%5 registrazioni\n")
                       .arg(q.value(1).toInt(), 2, 10, QLatin1Char('0'))
                       .arg(q.value(0).toInt())
                       .arg(q.value(2).toString().trimmed(),
                           QDateTime::fromString(q.value(3).toString(), Qt::ISODate).toString(u"dd-MM-yyyy hh:mm:ss"))
                       .arg(q.value(4).toInt());
        return 0;
    }
    const QVector<Card> cards = readCards(db, year, month);
    if (cards.isEmpty())
        return 1;
    if (mode == QLatin1String("show")) {
        const QSet<QDate> days = holidays(db, year, month);
        const QDate first(year, month, 1);
        // Day numbers are zero-based here, as in the card. The head of a line is like "03 me*",
        // six characters padded to seven; the six slots of the first page follow, each 24 wide.
        for (int d = 0; d < first.daysInMonth(); ++d) {
            const QDate day = first.addDays(d);
            QString line = QStringLiteral("%1 %2%3")
                               .arg(d + 1, 2, 10, QLatin1Char('0'))
                               .arg(QLocale(QLocale::Italian).dayName(day.dayOfWeek(), QLocale::ShortFormat).left(2))
                               .arg(days.contains(day) ? QStringLiteral("*") : QStringLiteral(" "))
                               .leftJustified(7);
            for (const QString& s : cards.first()[0][size_t(d)])
                line += s.leftJustified(24) + QLatin1Char(' ');
            out << line.trimmed() << '\n';
        }
    } else if (mode == QLatin1String("stats") || mode == QLatin1String("ledger")) {
        for (const QString& line : counted(cards))
            out << line << '\n';
    } else if (mode == QLatin1String("ical")) {
        QFile f(output);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Declared after f, so it is destroyed first and flushes its text while the file is still
        // open.
        QTextStream ics(&f);
        ics << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//nudo//IT\r\n";
        int n = 0;
        for (int page = 0; page < 2; ++page) {
            for (int d = 0; d < 31; ++d) {
                for (int s = 0; s < 5; ++s) {
                    const QString& name = cards.first()[size_t(page)][size_t(d)].at(s);
                    // A card has 31 rows whatever the month: in June, d = 30 would be a 31st and
                    // is skipped.
                    if (name.isEmpty() || d >= QDate(year, month, 1).daysInMonth())
                        continue;
                    // Slots start three hours apart, from 08:00 for s = 0 to 20:00 for s = 4, and
                    // each event lasts six hours, so the last one runs past midnight.
                    const QDateTime start(QDate(year, month, d + 1), QTime(8 + s * 3, 0), QTimeZone("Europe/Rome"));
                    ics << "BEGIN:VEVENT\r\nUID:" << ++n
                        << "@nudo\r\nDTSTART;TZID=Europe/Rome:" << start.toString(u"yyyyMMdd'T'hhmmss")
                        << "\r\nDTEND;TZID=Europe/Rome:" << start.addSecs(6 * 3600).toString(u"yyyyMMdd'T'hhmmss")
                        << "\r\nSUMMARY:" << name << "\r\nEND:VEVENT\r\n";
                }
            }
        }
        ics << "END:VCALENDAR\r\n";
        out << n << " turni\n";
    } else if (mode == QLatin1String("xlsx")) {
#ifdef BARE_XLSX
        lxw_workbook* book = workbook_new(output.toLocal8Bit().constData());
        for (int page = 0; page < 2; ++page) {
            lxw_worksheet* sheet = workbook_add_worksheet(book, page == 0 ? "A" : "B");
            for (int d = 0; d < 31; ++d) {
                // Row 0 stays empty, so day 1 is on row 1, with its number in column 0 and its
                // slots in columns 1 to 6.
                worksheet_write_number(sheet, lxw_row_t(d + 1), 0, d + 1, nullptr);
                for (int s = 0; s < 6; ++s)
                    worksheet_write_string(sheet,
                        lxw_row_t(d + 1),
                        lxw_col_t(s + 1),
                        cards.first()[size_t(page)][size_t(d)].at(s).toUtf8().constData(),
                        nullptr);
            }
        }
        // The file is written by this call, so its result tells whether the workbook was made.
        if (workbook_close(book) != LXW_NO_ERROR)
            return 1;
#else
        return 2; // bare-client-xlsx writes workbooks
#endif
    }
    return 0;
}
