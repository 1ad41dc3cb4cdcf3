#include "archives/HolidayArchive.h"

#include "common/Dates.h"
#include "infobase/Cursor.h"
#include "infobase/Database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace HolidayArchive {

QString dateText(const QDate& date) { return shownDate(date); }

QDate parseDate(const QString& text)
{
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QString t = text.trimmed();
    if (auto m = dayFirst.match(t); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (auto m = yearFirst.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

QString deleteQuestion(const QDate& date, const QString& description)
{
    return QStringLiteral("Conferma l'eliminazione di \n%1 - %2 ?").arg(dateText(date), description.trimmed());
}

Result<QSet<QDate>> monthHolidays(const Database& db, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QSet<QDate>();
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT hdate FROM lmh WHERE deleted = 0 AND hdate >= ? AND hdate <= ?"));
    q.addBindValue(db.toStorage(FieldType::Date, first));
    q.addBindValue(db.toStorage(FieldType::Date, first.addMonths(1).addDays(-1)));
    if (!q.exec())
        return db.lastSqlError(QStringLiteral("lmh"), q.lastError().text());
    QSet<QDate> dates;
    while (q.next()) {
        const QDate d = Database::fromStorage(FieldType::Date, q.value(0)).toDate();
        if (d.isValid())
            dates.insert(d);
    }
    q.finish();
    return dates;
}

Result<bool> dateTaken(const Database& db, const QDate& date, qint64 exceptId)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM lmh WHERE deleted = 0 AND hdate = ? AND id <> ?"),
        { db.toStorage(FieldType::Date, date), exceptId });
    if (!n)
        return n.error();
    return n.value().toLongLong() > 0;
}

std::function<Result<void>()> uniqueDate(const Database& db, const QDate& date, qint64 exceptId)
{
    return [&db, date, exceptId]() -> Result<void> {
        auto taken = dateTaken(db, date, exceptId);
        if (!taken)
            return taken.error();
        if (taken.value())
            return makeError(ErrorKind::DuplicateKey, QStringLiteral("Codice già presente."));
        return {};
    };
}

Result<void> add(Cursor& lmh, const QDate& date, const QString& description)
{
    if (!date.isValid())
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    lmh.append();
    lmh.setValue(QStringLiteral("hdate"), date);
    lmh.setValue(QStringLiteral("hdesc"), description.trimmed().toUpper());
    if (auto r = lmh.commit({}, uniqueDate(*lmh.database(), date)); !r) {
        lmh.revert();
        return r;
    }
    return {};
}

Result<void> remove(Cursor& lmh, const QDate& date)
{
    const QString saved = lmh.order();
    if (auto r = lmh.setOrder(QStringLiteral("hdate")); !r)
        return r;
    const bool found = lmh.seek(date.toString(QStringLiteral("yyyyMMdd")), Cursor::Match::Exact);
    Result<void> result;
    if (!found) {
        result = makeError(ErrorKind::NotFound, QStringLiteral("Festività del %1 non presente.").arg(dateText(date)));
    } else {
        lmh.markDeleted();
        result = lmh.commit();
        if (!result)
            lmh.revert();
    }
    (void)lmh.setOrder(saved);
    return result;
}

} // namespace HolidayArchive
