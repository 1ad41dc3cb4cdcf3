#pragma once

// Damage made to a real SQLite file the way a failing disk makes it: bytes overwritten inside one
// chosen cell, a page of the schema, page 1. The file's layout is read from the file itself.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

namespace PageDamage {

inline QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAt(const QString& file, qint64 offset, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// Pages of one b-tree (a table, an index, sqlite_schema) of the given kind ("leaf", "internal",
// "overflow"; empty: every kind).
inline QList<int> pagesOf(const QString& file, const QString& name, const QString& kind = {})
{
    QList<int> pages;
    const QString conn = QStringLiteral("pages-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND (? = '' OR pagetype = ?) "
                                     "ORDER BY pageno"));
            q.addBindValue(name);
            q.addBindValue(kind);
            q.addBindValue(kind);
            if (q.exec())
                while (q.next())
                    pages << q.value(0).toInt();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return pages;
}

inline int pageSize(const QByteArray& data)
{
    const int n = (uchar(data.at(16)) << 8) | uchar(data.at(17));
    return n == 1 ? 65536 : n;
}

inline qint64 varint(const QByteArray& data, qint64 at, int& used)
{
    qint64 v = 0;
    for (used = 1; used <= 9; ++used) {
        const uchar b = uchar(data.at(at + used - 1));
        if (used == 9)
            return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return v;
    }
    return v;
}

// Where the cell of one row lives in a table's leaf pages.
struct Cell
{
    qint64 start = -1; // the cell's first byte in the file
    qint64 rowid = -1; // its record number's first byte
    qint64 overflowPointer = -1; // the 4 bytes naming its first overflow page; -1 when it has none
};

inline Cell cellOf(const QString& file, const QString& table, qint64 id)
{
    Cell cell;
    const QByteArray data = readAll(file);
    if (data.size() < 100)
        return cell;
    const int size = pageSize(data);
    const int usable = size - uchar(data.at(20));
    for (int page : pagesOf(file, table, QStringLiteral("leaf"))) {
        const qint64 base = qint64(page - 1) * size;
        const int h = page == 1 ? 100 : 0;
        const int cells = (uchar(data.at(base + h + 3)) << 8) | uchar(data.at(base + h + 4));
        for (int c = 0; c < cells; ++c) {
            const qint64 p = base + h + 8 + 2 * c;
            const qint64 at = base + ((uchar(data.at(p)) << 8) | uchar(data.at(p + 1)));
            int used = 0;
            const qint64 payload = varint(data, at, used);
            int idUsed = 0;
            if (varint(data, at + used, idUsed) != id)
                continue;
            cell.start = at;
            cell.rowid = at + used;
            const int maxLocal = usable - 35;
            if (payload > maxLocal) {
                const int minLocal = (usable - 12) * 32 / 255 - 23;
                const int k = int(minLocal + (payload - minLocal) % (usable - 4));
                cell.overflowPointer = at + used + idUsed + (k <= maxLocal ? k : minLocal);
            }
            return cell;
        }
    }
    return cell;
}

} // namespace PageDamage
