/*
 * Gives an information base one identifier, kept in its options records, and creates it on first
 * request. of() first reads without a write and begins one only when no identifier is found.
 * fillInsideWrite() does the storing and leaves commit and rollback to its caller, so it must run
 * inside a write already begun.
 */
#include "infobase/BaseIdentity.h"

#include "infobase/Database.h"
#include "infobase/Record.h"
#include "infobase/Schema.h"

#include <QUuid>

namespace BaseIdentity {

namespace {
const QString kField = QStringLiteral("baseid");

Result<QString> stored(const Database& db)
{
    auto id = db.scalar(QStringLiteral("SELECT baseid FROM gmemory WHERE deleted = 0 AND baseid IS NOT NULL AND "
                                       "baseid <> '' ORDER BY id"));
    if (!id)
        return id.error();
    return id.value().toString().trimmed();
}
} // namespace

QString make() { return QUuid::createUuid().toString(QUuid::Id128); }

Result<void> fillInsideWrite(Database& db)
{
    // One identifier for the base even when it holds more than one options record.
    auto present = stored(db);
    if (!present)
        return present.error();
    // Read again inside the write: an identifier stored since the caller last looked is kept, not
    // replaced.
    const QString id = present.value().isEmpty() ? make() : present.value();
    auto n = db.exec(QStringLiteral("UPDATE gmemory SET baseid = ?, rowversion = rowversion + 1 "
                                    "WHERE deleted = 0 AND (baseid IS NULL OR baseid = '')"),
        { id });
    if (!n)
        return n.error();
    auto rows = db.count(Schema::gmemory().name());
    if (!rows)
        return rows.error();
    // With no record to update, the identifier gets a new one.
    if (rows.value() == 0) {
        Record options(&Schema::gmemory());
        options.setValue(kField, id);
        if (auto r = db.insertRow(options); !r)
            return r.error();
    }
    return {};
}

Result<QString> of(Database& db)
{
    auto id = stored(db);
    // Errors and found identifiers both leave here.
    if (!id || !id.value().isEmpty())
        return id;
    if (auto r = db.beginWrite({ Schema::gmemory().name() }); !r)
        return r.error();
    if (auto r = fillInsideWrite(db); !r) {
        db.rollbackWrite();
        return r.error();
    }
    if (auto r = db.commitWrite(); !r)
        return r.error();
    // Read back, since fillInsideWrite() does not say which identifier it kept.
    return stored(db);
}

} // namespace BaseIdentity
