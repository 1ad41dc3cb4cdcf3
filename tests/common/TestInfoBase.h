#pragma once

#include "infobase/Database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fresh, empty information base on a real backend for one test: a SQLite file in a temporary
// folder, or a new database on the PostgreSQL server named by BRIVO_TEST_PGURI (dropped afterwards).
class TestInfoBase
{
public:
    ~TestInfoBase();

    // "sqlite" or "postgres". Returns nullptr (and sets why) when the backend cannot be had here.
    static std::unique_ptr<TestInfoBase> create(const QString& backend, QString* why = nullptr);
    // The same place without any table: what `brivo-cli init` expects.
    static std::unique_ptr<TestInfoBase> createEmpty(const QString& backend, QString* why = nullptr);
    static QStringList backends() { return { QStringLiteral("sqlite"), QStringLiteral("postgres") }; }
    // Whether a missing PostgreSQL server must fail the test rather than skip it (set by make test).
    static bool postgresRequired();

    const QString& ibpath() const { return m_ibpath; } // what a station's ibpath holds
    QString programFolder() const { return m_home.path(); } // a program folder for this test
    Location location() const;
    // Fills an empty place (createEmpty) with the tables and rows of a SQLite information base as it
    // stands, at its own schema version: the file itself for SQLite, the same tables, indexes and rows
    // for PostgreSQL. A base of an older version stays that version.
    bool loadFrom(const QString& sqliteFile, QString* why);
    // A new connection of its own, as another station would have.
    std::unique_ptr<Database> connect(const QString& connectionName = {}) const;

private:
    TestInfoBase() = default;
    static std::unique_ptr<TestInfoBase> make(const QString& backend, QString* why, bool withSchema);
    QTemporaryDir m_home;
    QString m_ibpath;
    QString m_pgDatabase;
    QString m_pgAdminUri;
};

// Skips or fails the calling test when the backend is missing; use in a test slot.
#define BRIVO_FETCH_INFOBASE(var, backend) BRIVO_FETCH_PLACE(var, backend, create)
#define BRIVO_FETCH_EMPTY_INFOBASE(var, backend) BRIVO_FETCH_PLACE(var, backend, createEmpty)
#define BRIVO_FETCH_PLACE(var, backend, how)                                                                           \
    QString why_##var;                                                                                                 \
    auto var = TestInfoBase::how(backend, &why_##var);                                                                 \
    if (!var) {                                                                                                        \
        if (backend == QLatin1String("postgres") && !TestInfoBase::postgresRequired())                                 \
            QSKIP(qPrintable(why_##var));                                                                              \
        QFAIL(qPrintable(why_##var));                                                                                  \
    }
