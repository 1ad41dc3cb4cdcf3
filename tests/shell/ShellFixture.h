/*
 * Builds repeatable test data through the Database class and reads it back without that class. A
 * test calls fill first, then markDeleted with ids of its choice, since fill itself deletes
 * nothing. rawRows then opens the file on its own SQLite connection, so it sees only what has been
 * committed there. The data depends only on loop counters, so each run yields the same field
 * values.
 */
#pragma once

#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariantList>

#include <map>

// A small information base with rows in every table, some of them marked deleted.
namespace ShellFixture {

// A day text as the card stores it: 254 characters, blanks between the slots (79, 119, 159, 199, 239-254).
inline QString dayText(int seed)
{
    QString t;
    for (int i = 1; i <= 254; ++i) {
        const bool blank = i == 79 || i == 119 || i == 159 || i == 199 || i >= 239;
        // The seed shifts the alphabet: seed 1 starts with C, because (1 + 1) % 26 is 2. Seeds 26
        // apart give identical texts, and a negative seed could produce characters below A.
        t += blank ? QChar(QLatin1Char(' ')) : QChar(QLatin1Char('A' + (seed + i) % 26));
    }
    return t;
}

inline bool fill(Database& db, int employees = 80, int cards = 24)
{
    auto add = [&](const TableDef& def, const std::map<QString, QVariant>& values) {
        Record r(&def);
        for (const auto& [f, v] : values)
            r.setValue(f, v);
        return db.insert(r).ok();
    };
    // With &= the right side still runs after a failure, so one refused row does not stop the
    // later inserts; the result only tells that something failed.
    bool ok = true;
    for (int i = 1; i <= 3; ++i)
        ok &= add(Schema::users(),
            { { QStringLiteral("uname"), QStringLiteral("UTENTE%1").arg(i) },
                { QStringLiteral("urights"), QStringLiteral("111111").leftJustified(17, QLatin1Char(' ')) } });
    ok &= add(Schema::gmemory(), { { QStringLiteral("orga"), QStringLiteral("Azienda A") } });
    for (int i = 1; i <= 12; ++i)
        ok &= add(Schema::lmh(),
            { { QStringLiteral("hdate"), QDate(2011, i, 3) },
                { QStringLiteral("hdesc"), QStringLiteral("Festa %1").arg(i) } });
    for (int i = 1; i <= employees; ++i)
        ok &= add(Schema::employee(),
            { { QStringLiteral("codice"), i },
                { QStringLiteral("tcognome"), QStringLiteral("Cognome%1").arg(i, 3, 10, QLatin1Char('0')) },
                { QStringLiteral("tnome"), QStringLiteral("Nome%1").arg(i) },
                { QStringLiteral("annota"), dayText(i).repeated(2) } });
    for (int i = 0; i < cards; ++i) {
        // Twelve cards make a year: i = 0 is month 1 of 2010, and i = 23 is month 12 of 2011.
        std::map<QString, QVariant> v { { QStringLiteral("anno"), 2010 + i / 12 },
            { QStringLiteral("mese"), i % 12 + 1 } };
        for (int d = 1; d <= 31; ++d) {
            // The g and k seeds differ by 2 * i, so both texts of a day are equal on cards 0 and
            // 13.
            v[Schema::dayField(QLatin1Char('g'), d)] = dayText(i + d);
            v[Schema::dayField(QLatin1Char('k'), d)] = dayText(i * 3 + d);
        }
        ok &= add(Schema::monthcrd(), v);
    }
    return ok;
}

// Marks the rows with these ids deleted.
inline bool markDeleted(Database& db, const QString& table, const QList<int>& ids)
{
    // Stops at the first failed update; an empty list succeeds.
    for (int id : ids) {
        if (!db.exec(QStringLiteral("UPDATE %1 SET deleted = 1 WHERE id = ?").arg(Database::quoted(table)), { id }))
            return false;
    }
    return true;
}

// Every row of a table as stored (deleted ones too), by id; on a raw connection to a SQLite file.
inline std::map<qint64, QVariantList>
rawRows(const QString& file, const TableDef& def, bool oneByOne = false, qint64 upTo = 0)
{
    std::map<qint64, QVariantList> out;
    const QString name = QStringLiteral("raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A file that can't be opened gives an empty map, just like an empty table.
        if (db.open()) {
            // The id must stay first, because take uses column 0 as the map key.
            QStringList cols { QStringLiteral("id"), QStringLiteral("rowversion"), QStringLiteral("deleted") };
            for (const FieldDef& f : def.fields())
                cols << Database::quoted(f.name);
            QSqlQuery q(db);
            auto take = [&] {
                QVariantList row;
                for (int i = 0; i < cols.size(); ++i)
                    row << q.value(i);
                out[row.at(0).toLongLong()] = row;
            };
            // A full scan ends at the first read error and keeps the rows so far. Reading by id
            // skips a failing or absent id and goes on, but needs upTo: its default of 0 reads
            // nothing.
            if (!oneByOne) {
                if (q.exec(QStringLiteral("SELECT %1 FROM %2")
                               .arg(cols.join(QLatin1Char(',')), Database::quoted(def.name()))))
                    while (q.next())
                        take();
            } else {
                q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                              .arg(cols.join(QLatin1Char(',')), Database::quoted(def.name())));
                for (qint64 id = 1; id <= upTo; ++id) {
                    q.bindValue(0, id);
                    if (q.exec() && q.next())
                        take();
                    q.finish();
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace ShellFixture
