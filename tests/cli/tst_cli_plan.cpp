#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// brivo-cli card plan on the demonstration base: a preview stores nothing, --apply stores a card the
// check finds nothing wrong with, and a month no roster can cover is left alone.
class TestCliPlan : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QProcess demo;
        demo.start(QStringLiteral(BRIVO_CLI_PATH), { QStringLiteral("--home"), m_home.path(), QStringLiteral("demo") });
        QVERIFY(demo.waitForFinished(60000));
        QCOMPARE(demo.exitCode(), 0);
        const auto m = QRegularExpression(QStringLiteral("Password: (\\S+)"))
                           .match(QString::fromUtf8(demo.readAllStandardOutput()));
        QVERIFY(m.hasMatch());
        m_pw = m_home.filePath(QStringLiteral("admin.pw"));
        QFile f(m_pw);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m.captured(1).toUtf8() + "\n");
    }

    void previewThenApply()
    {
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

    // A hand edit names a worker of the registry or nobody; a locked cell is left to the user by the
    // plan; who can cover a slot is said with the rule that keeps the others out.
    void oneSlot()
    {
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

    void wrongUsageAndMissingCard()
    {
        QCOMPARE(run({ "card", "plan", "2027", "1", "--time-limit", "mai" }).code, 2);
        QCOMPARE(run({ "card", "plan", "1990", "1" }).code, 1);
    }

private:
    struct Run
    {
        int code;
        QString out;
        QString err;
    };
    Run run(std::initializer_list<const char*> args)
    {
        QStringList list { QStringLiteral("--home"), m_home.path() };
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
    QTemporaryDir m_home;
    QString m_pw;
};

QTEST_GUILESS_MAIN(TestCliPlan)
#include "tst_cli_plan.moc"
