/*
 * Both create functions go through make, which picks the place for the test's information base: a
 * path inside the object's temporary folder for sqlite, a newly created PostgreSQL database for
 * any other backend name. When a schema is wanted, make also opens the base once in Create mode
 * and lets that connection go on return. Tests then reach the same ibpath through connect. The
 * object owns the place, so its destructor drops the PostgreSQL database and the temporary folder
 * goes with it.
 */
#include "TestInfoBase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace {

bool adminExec(const QString& adminUri, const QString& statement, QString* error)
{
    auto loc = Location::fromIbpath(adminUri, QString());
    if (!loc) {
        *error = loc.message();
        return false;
    }
    const QString name = QStringLiteral("pgadmin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The enclosing block ends the life of db and q before removeDatabase runs; Qt warns and
        // leaves queries unusable if a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(loc->host);
        if (loc->port > 0)
            db.setPort(loc->port);
        db.setUserName(loc->user);
        db.setDatabaseName(loc->database);
        if (!db.open()) {
            *error = QStringLiteral("PostgreSQL non raggiungibile (%1): %2").arg(adminUri, db.lastError().text());
        } else {
            QSqlQuery q(db);
            ok = q.exec(statement);
            if (!ok)
                *error = q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool TestInfoBase::postgresRequired()
{
    return qEnvironmentVariable("BRIVO_REQUIRE_PG") == QLatin1String("1");
}

std::unique_ptr<TestInfoBase> TestInfoBase::create(const QString& backend, QString* why)
{
    return make(backend, why, true);
}

std::unique_ptr<TestInfoBase> TestInfoBase::createEmpty(const QString& backend, QString* why)
{
    return make(backend, why, false);
}

std::unique_ptr<TestInfoBase> TestInfoBase::make(const QString& backend, QString* why, bool withSchema)
{
    std::unique_ptr<TestInfoBase> t(new TestInfoBase);
    QString error;
    if (backend == QLatin1String("sqlite")) {
        t->m_ibpath = t->m_home.filePath(QStringLiteral("ib"));
    } else {
        t->m_pgAdminUri = qEnvironmentVariable("BRIVO_TEST_PGURI");
        if (t->m_pgAdminUri.isEmpty()) {
            if (why)
                *why = QStringLiteral("BRIVO_TEST_PGURI non impostata: nessun server PostgreSQL per il test");
            return nullptr;
        }
        // Eight prefix characters and 16 hex digits give a lower-case name of 24, which fits
        // PostgreSQL's identifier limit and needs no quoting in the statements it is spliced into.
        t->m_pgDatabase = QStringLiteral("brivo_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        if (!adminExec(t->m_pgAdminUri, QStringLiteral("CREATE DATABASE %1").arg(t->m_pgDatabase), &error)) {
            if (why)
                *why = error;
            // An empty name tells the destructor, which runs on this return, that there is nothing
            // to drop.
            t->m_pgDatabase.clear();
            return nullptr;
        }
        QUrl url(t->m_pgAdminUri);
        url.setPath(QLatin1Char('/') + t->m_pgDatabase);
        t->m_ibpath = url.toString();
    }
    if (!withSchema)
        return t;
    auto loc = Location::fromIbpath(t->m_ibpath, t->programFolder());
    auto db = Database::openInfoBase(loc.value(), Database::Open::Create);
    if (!db) {
        if (why)
            *why = db.message() + QLatin1Char(' ') + db.error().cause;
        // Leaving here destroys t, so a database created above is dropped again.
        return nullptr;
    }
    return t;
}

TestInfoBase::~TestInfoBase()
{
    if (!m_pgDatabase.isEmpty()) {
        QString error;
        // FORCE ends sessions still connected, which would otherwise make the drop fail.
        adminExec(m_pgAdminUri, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase), &error);
    }
}

Location TestInfoBase::location() const
{
    return Location::fromIbpath(m_ibpath, programFolder()).value();
}

std::unique_ptr<Database> TestInfoBase::connect(const QString& connectionName) const
{
    auto db = Database::openInfoBase(location(), Database::Open::Existing, connectionName);
    if (!db)
        qWarning("connect: %s %s", qPrintable(db.message()), qPrintable(db.error().cause));
    return db ? std::move(db.value()) : nullptr;
}
