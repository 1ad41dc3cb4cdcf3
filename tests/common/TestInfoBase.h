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
    static QStringList backends() { return {QStringLiteral("sqlite"), QStringLiteral("postgres")}; }
    // Whether a missing PostgreSQL server must fail the test rather than skip it (set by make test).
    static bool postgresRequired();

    const QString& ibpath() const { return m_ibpath; }     // what a station's ibpath holds
    QString programFolder() const { return m_home.path(); } // a program folder for this test
    Location location() const;
    // A new connection of its own, as another station would have.
    std::unique_ptr<Database> connect(const QString& connectionName = {}) const;

private:
    TestInfoBase() = default;
    QTemporaryDir m_home;
    QString m_ibpath;
    QString m_pgDatabase;
    QString m_pgAdminUri;
};

// Skips or fails the calling test when the backend is missing; use in a test slot.
#define BRIVO_FETCH_INFOBASE(var, backend)                                                                             \
    QString why_##var;                                                                                                 \
    auto var = TestInfoBase::create(backend, &why_##var);                                                              \
    if (!var) {                                                                                                        \
        if (backend == QLatin1String("postgres") && !TestInfoBase::postgresRequired())                                 \
            QSKIP(qPrintable(why_##var));                                                                              \
        QFAIL(qPrintable(why_##var));                                                                                  \
    }
