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
