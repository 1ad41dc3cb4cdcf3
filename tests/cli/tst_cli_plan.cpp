#include "common/TestInfoBase.h"
#include "shell/Setup.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// brivo-cli card plan on the demonstration base of each backend: a preview stores nothing, --apply
// stores a card the check finds nothing wrong with.
class TestCliPlan : public QObject
{
    Q_OBJECT
private slots:
    void previewThenApply_data()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& b : TestInfoBase::backends())
            QTest::newRow(qPrintable(b)) << b;
    }
    void previewThenApply()
    {
        QFETCH(QString, backend);
        BRIVO_FETCH_EMPTY_INFOBASE(place, backend);
        QVERIFY(demo(place->programFolder(), place->ibpath()));
        const QString before = run({ "card", "show", "2027", "1", "--format", "csv" }).out;
        QVERIFY(run({ "card", "check", "2027", "1" }).out.contains(QStringLiteral("Turno di guardia scoperto")));
        const Run preview = run({ "card", "plan", "2027", "1", "--format", "csv" });
        QCOMPARE(preview.code, 0);
        QVERIFY(preview.out.startsWith(QStringLiteral("Giorno,Organizzazione,Turno,Prima,Dopo,Motivo\n")));
        QVERIFY(preview.out.count(QLatin1Char('\n')) > 1);
        QCOMPARE(run({ "card", "show", "2027", "1", "--format", "csv" }).out, before);

        const Run applied = run({ "card", "plan", "2027", "1", "--apply" });
        QCOMPARE(applied.code, 0);
        QVERIFY(run({ "card", "check", "2027", "1" }).out.contains(QStringLiteral("Nessun problema")));
        QVERIFY(run({ "card", "history", "2027", "1" }).out.contains(QStringLiteral("Modifica")));
        // Planned once, nothing is left to change.
        const Run again = run({ "card", "plan", "2027", "1", "--format", "csv" });
        QCOMPARE(again.code, 0);
        QCOMPARE(again.out, QStringLiteral("Giorno,Organizzazione,Turno,Prima,Dopo,Motivo\n"));
    }

    void locksGoWithTheCopyAndTheHistory_data() { previewThenApply_data(); }
    // A lock and an unlock leave their history rows; a card copied from a month keeps its locks on the
    // days that take their duties from the locked ones.
    void locksGoWithTheCopyAndTheHistory()
    {
        QFETCH(QString, backend);
        BRIVO_FETCH_EMPTY_INFOBASE(place, backend);
        QVERIFY(demo(place->programFolder(), place->ibpath()));
        QCOMPARE(run({ "card", "lock", "2027", "1", "4", "A", "1" }).code, 0);
        QCOMPARE(run({ "card", "lock", "2027", "1", "4", "A", "1" }).code, 0); // already locked: no new row
        QCOMPARE(run({ "card", "lock", "2027", "1", "5", "B", "3" }).code, 0);
        QCOMPARE(run({ "card", "unlock", "2027", "1", "5", "B", "3" }).code, 0);
        const QString january = run({ "card", "history", "2027", "1", "--format", "csv" }).out;
        QCOMPARE(january.count(QStringLiteral("Blocco")), 2);
        QCOMPARE(january.count(QStringLiteral("Sblocco")), 1);

        // Monday 4 January gives its duties to Monday 1 February.
        QCOMPARE(run({ "card", "copy", "2027", "1", "2027", "2" }).code, 0);
        const QString february = run({ "card", "history", "2027", "2", "--format", "csv" }).out;
        QCOMPARE(february.count(QStringLiteral("Blocco")), 1);
        QVERIFY2(february.contains(QStringLiteral("01-02-2027")), qPrintable(february));
        QCOMPARE(run({ "card", "unlock", "2027", "2", "1", "A", "1" }).code, 0);
        QCOMPARE(run({ "card", "history", "2027", "2", "--format", "csv" }).out.count(QStringLiteral("Sblocco")), 1);
    }

    // A hand edit names a worker of the registry or nobody; a locked cell is left to the user by the
    // plan; who can cover a slot is said with the rule that keeps the others out.
    void oneSlot()
    {
        QTemporaryDir home;
        QVERIFY(demo(home.path(), QString()));
        const Run set = run({ "card", "set", "2027", "1", "3", "B", "2", "rossi", "mario" });
        QCOMPARE(set.code, 0);
        QVERIFY(run({ "card", "show", "2027", "1", "--org", "B", "--format", "csv" })
                    .out.contains(QStringLiteral("ROSSI Mario")));
        QVERIFY(run({ "card", "history", "2027", "1" }).out.contains(QStringLiteral("ROSSI Mario")));
        QCOMPARE(run({ "card", "set", "2027", "1", "3", "B", "2", "Nessuno", "Tale" }).code, 1);
        QCOMPARE(run({ "card", "set", "2027", "1", "3", "B", "4", "ROSSI", "Mario" }).code, 2);
        QCOMPARE(run({ "card", "set", "2027", "1", "32", "B", "1" }).code, 2);

        // Cleared and locked, the slot stays empty whatever the plan does with the rest.
        QCOMPARE(run({ "card", "set", "2027", "1", "4", "A", "1" }).code, 0);
        QCOMPARE(run({ "card", "lock", "2027", "1", "4", "A", "1" }).code, 0);
        const Run plan = run({ "card", "plan", "2027", "1", "--format", "csv" });
        QCOMPARE(plan.code, 0);
        QVERIFY(!plan.out.contains(QStringLiteral("04-01-2027,Clinica San Marco,Mattino Guardia")));
        QCOMPARE(run({ "card", "unlock", "2027", "1", "4", "A", "1" }).code, 0);
        QVERIFY(run({ "card", "plan", "2027", "1", "--format", "csv" })
                    .out.contains(QStringLiteral("04-01-2027,Clinica San Marco,Mattino Guardia,,")));

        const Run who = run({ "card", "candidates", "2027", "1", "4", "A", "1", "--format", "csv" });
        QCOMPARE(who.code, 0);
        const QStringList lines = who.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("Turnista,Motivo"));
        QVERIFY(lines.size() > 2);
        QVERIFY(lines.at(1).endsWith(QLatin1Char(','))); // the best one can take it
        // Those kept out come last, each with his reason.
        bool kept = false;
        for (const QString& l : lines.mid(1)) {
            QVERIFY2(!kept || !l.endsWith(QLatin1Char(',')), qPrintable(l));
            kept = kept || !l.endsWith(QLatin1Char(','));
        }
    }

    // A day a worker is not available: the generation leaves it as it leaves a day away, and the plan
    // covers it with somebody else.
    void hardWish()
    {
        QTemporaryDir home;
        QVERIFY(demo(home.path(), QString()));
        QCOMPARE(run({ "wish", "add", "1", "09-03-2027", "non disponibile", "visita" }).code, 0);
        QCOMPARE(run({ "wish", "add", "1", "09-03-2027", "Preferisce Libero" }).code, 1);
        QCOMPARE(run({ "wish", "add", "1", "10-03-2027", "Preferisce Mai" }).code, 1);
        QVERIFY(run({ "wish", "list", "1" }).out.contains(QStringLiteral("09-03-2027  Non disponibile        visita")));
        QCOMPARE(run({ "card", "new", "2027", "3", "--generate" }).code, 0);
        const auto line = [&](const QString& day) {
            for (const QString& l : run({ "card", "show", "2027", "3" }).out.split(QLatin1Char('\n'))) {
                if (l.startsWith(day))
                    return l;
            }
            return QString();
        };
        QVERIFY(line(QStringLiteral("02 Ma")).contains(QStringLiteral("ROSSI Mario")));
        QVERIFY(!line(QStringLiteral("09 Ma")).contains(QStringLiteral("ROSSI Mario")));
        QCOMPARE(run({ "card", "plan", "2027", "3", "--apply" }).code, 0);
        QVERIFY(!line(QStringLiteral("09 Ma")).contains(QStringLiteral("ROSSI Mario")));
        QVERIFY(run({ "card", "check", "2027", "3" }).out.contains(QStringLiteral("Nessun problema")));
        QCOMPARE(run({ "wish", "delete", "1", "09-03-2027" }).code, 0);
        QCOMPARE(run({ "wish", "delete", "1", "09-03-2027" }).code, 1);
    }

    void wrongUsageAndMissingCard()
    {
        QTemporaryDir home;
        QVERIFY(demo(home.path(), QString()));
        QCOMPARE(run({ "card", "plan", "2027", "1", "--time-limit", "mai" }).code, 2);
        QCOMPARE(run({ "card", "plan", "1990", "1" }).code, 1);
    }

private:
    bool demo(const QString& folder, const QString& ibpath)
    {
        m_folder = folder;
        if (!Setup::createDemo(folder, ibpath, QStringLiteral("Prova.2027")))
            return false;
        m_pw = folder + QStringLiteral("/admin.pw");
        QFile f(m_pw);
        return f.open(QIODevice::WriteOnly) && f.write("Prova.2027\n") > 0;
    }
    struct Run
    {
        int code;
        QString out;
        QString err;
    };
    Run run(std::initializer_list<const char*> args)
    {
        QStringList list { QStringLiteral("--home"), m_folder };
        for (const char* a : args)
            list << QString::fromUtf8(a);
        list << QStringLiteral("--user") << QStringLiteral("AMMINISTRATORE") << QStringLiteral("--password-file")
             << m_pw;
        QProcess p;
        p.start(QStringLiteral(BRIVO_CLI_PATH), list);
        p.waitForFinished(120000);
        return {
            p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())
        };
    }
    QString m_folder;
    QString m_pw;
};

QTEST_GUILESS_MAIN(TestCliPlan)
#include "tst_cli_plan.moc"
