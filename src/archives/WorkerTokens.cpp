/*
 * Gives codes their random names, kept as rows of worker_token, and retires them. read() builds
 * the map from code to name; ensure() looks there first and opens a write only when a code has
 * none, while renew() always retires the old name and makes a new one. Both run their work through
 * inOneWrite(), which commits or rolls back as a whole. insideWrite() and dropInsideWrite() open
 * nothing themselves and count on a write that is already running.
 */
#include "archives/WorkerTokens.h"

#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace WorkerTokens {

namespace {

// Each new name enters the map at once, so a code listed twice gets one row. After an error the
// map may hold names whose rows will be rolled back, so it must not be used.
Result<void> insideWrite(Database& db, const QVector<qint64>& codes, QHash<qint64, QString>& names)
{
    for (qint64 code : codes) {
        if (names.contains(code))
            continue;
        Record row(&Schema::workerTokens());
        const QString token = make();
        if (!row.setValue(Field::codice, code) || !row.setValue(Field::token, token))
            return makeError(ErrorKind::Database, QStringLiteral("Indirizzo del turnista non registrabile."));
        if (auto r = db.insertRow(row); !r)
            return r.error();
        names.insert(code, token);
    }
    return {};
}

// The body's result is handed out only after the commit went through; when the body fails, its own
// error comes back after the rollback.
template <typename T, typename F> Result<T> inOneWrite(Database& db, F body)
{
    if (auto r = db.beginWrite({ Table::worker_token }); !r)
        return r.error();
    Result<T> out = body();
    if (!out) {
        db.rollbackWrite();
        return out;
    }
    if (auto r = db.commitWrite(); !r)
        return r.error();
    return out;
}

} // namespace

QString make()
{
    // QRandomGenerator::system() reads the operating system's cryptographic source.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString out;
    // Each word is padded with zeros to 8 digits, so four of them give the 32 that isToken() asks
    // for: 0x1a becomes "0000001a".
    for (quint32 w : words)
        out += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return out;
}

bool isToken(const QString& text)
{
    // Capital letters do not match: names are compared in the one form make() writes.
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    return shape.match(text).hasMatch();
}

Result<QHash<qint64, QString>> read(const Database& db)
{
    auto rows = db.selectAll(Table::worker_token);
    if (!rows)
        return rows.error();
    QHash<qint64, QString> names;
    // Remembers which row each name came from. With rows 7 and 4 for the same code, 4 wins in
    // whatever order they are read, so all stations settle on the same name.
    QHash<qint64, qint64> ids;
    for (const Record& r : rows.value()) {
        const qint64 code = r.integer(Field::codice);
        const QString token = r.trimmed(Field::token);
        if (!isToken(token))
            continue; // a damaged row never becomes a file name
        if (!ids.contains(code) || r.id() < ids.value(code)) {
            ids.insert(code, r.id());
            names.insert(code, token);
        }
    }
    return names;
}

Result<QHash<qint64, QString>> ensure(Database& db, const QVector<qint64>& codes)
{
    auto names = read(db);
    if (!names)
        return names;
    // This first look takes no write lock, so the usual case, where nothing is missing, does not
    // hold up other stations.
    bool missing = false;
    for (qint64 code : codes)
        missing = missing || !names.value().contains(code);
    if (!missing)
        return names;
    return inOneWrite<QHash<qint64, QString>>(db, [&]() -> Result<QHash<qint64, QString>> {
        // Read again under the lock: another station may have given them meanwhile.
        auto now = read(db);
        if (!now)
            return now;
        QHash<qint64, QString> all = now.value();
        // The map holds what was found under the lock, so a code named by another station since
        // the first look is skipped.
        if (auto r = insideWrite(db, codes, all); !r)
            return r.error();
        return all;
    });
}

Result<QString> renew(Database& db, qint64 code)
{
    return inOneWrite<QString>(db, [&]() -> Result<QString> {
        // Dropping and inserting share one write: if the insert fails, the rollback keeps the old
        // name in force.
        if (auto r = dropInsideWrite(db, code); !r)
            return r.error();
        // Left empty on purpose, since insideWrite() skips a code that the map already holds.
        QHash<qint64, QString> names;
        if (auto r = insideWrite(db, { code }, names); !r)
            return r.error();
        return names.value(code);
    });
}

Result<void> dropInsideWrite(Database& db, qint64 code)
{
    // Takes every live row of the code, including a double made by two stations; otherwise the
    // remaining one would become its name again.
    auto n
        = db.exec(QStringLiteral("UPDATE %1 SET deleted = 1, rowversion = rowversion + 1 WHERE %2 = ? AND deleted = 0")
                      .arg(Table::worker_token, Field::codice),
            { code });
    if (!n)
        return n.error();
    return {};
}

} // namespace WorkerTokens
