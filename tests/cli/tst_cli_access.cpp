#include "access/Passwords.h"
#include "common/TestInfoBase.h"
#include "infobase/Location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// The login as an intruder tries it: many guesses at once from separate processes, and what a
// clean reading command leaves behind.
class TestCliAccess : public QObject
{
    Q_OBJECT
private slots:
    void parallelWrongLoginsCheckAtMostFive_data();
    void parallelWrongLoginsCheckAtMostFive();
    void readingCommandLeavesTheFileUntouched();

private:
    // A base with the user ROSSI (password "ROSSI1") and a program folder pointed at it.
    bool prepare(TestInfoBase& ib, const QString& home);
};

namespace {

QString writeFile(const QString& folder, const QString& name, const QByteArray& content)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QStringList cardList(const QString& home, const QString& passwordFile)
{
    return { QStringLiteral("--home"),
        home,
        QStringLiteral("card"),
        QStringLiteral("list"),
        QStringLiteral("--user"),
        QStringLiteral("ROSSI"),
        QStringLiteral("--password-file"),
        passwordFile };
}

int runOnce(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(BRIVO_CLI_PATH), args);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

} // namespace

bool TestCliAccess::prepare(TestInfoBase& ib, const QString& home)
{
    auto db = ib.connect();
    if (!db)
        return false;
    Record r(&Schema::users());
    const Passwords::Stamp s = Passwords::make(QStringLiteral("ROSSI1"), QDateTime::currentDateTime().addDays(-3));
    r.setValue(QStringLiteral("uname"), QStringLiteral("ROSSI"));
    r.setValue(QStringLiteral("uprofile"), QStringLiteral("UTENTE OPERATIVO"));
    r.setValue(QStringLiteral("urights"), QStringLiteral("111000           "));
    r.setValue(QStringLiteral("sigla"), QStringLiteral("MR"));
    r.setValue(QStringLiteral("val"), QDate(2999, 12, 31));
    r.setValue(QStringLiteral("upass"), s.upass);
    r.setValue(QStringLiteral("udata"), s.udata);
    r.setValue(QStringLiteral("utime"), s.utime);
    if (!db->insert(r))
        return false;
    return runOnce(
               { QStringLiteral("--home"), home, QStringLiteral("station"), QStringLiteral("--infobase"), ib.ibpath() })
        == 0;
}

void TestCliAccess::parallelWrongLoginsCheckAtMostFive_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("together"); // processes running at the same time
    // The shared PostgreSQL server takes 100 connections in all: a quarter of them at once is the
    // most a test may take there.
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << 100;
    QTest::newRow("postgres") << QStringLiteral("postgres") << 25;
}

void TestCliAccess::parallelWrongLoginsCheckAtMostFive()
{
    QFETCH(QString, backend);
    QFETCH(int, together);
    BRIVO_FETCH_INFOBASE(ib, backend);
    QTemporaryDir home;
    QVERIFY(prepare(*ib, home.path()));
    const QString wrong = writeFile(home.path(), QStringLiteral("wrong.txt"), "sbagliata\n");

    // 100 guesses, `together` of them running at once; a guess whose password was checked is told
    // "Errata", one held back is told to wait, and none may slip between the count and its update.
    constexpr int kGuesses = 100;
    int started = 0, checked = 0, held = 0, busy = 0;
    QStringList other;
    std::vector<std::unique_ptr<QProcess>> running;
    auto finish = [&](QProcess& p) {
        p.waitForFinished(120000);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (p.exitCode() == 1 && err.contains(QLatin1String("Chiave di Accesso Errata !!!")))
            ++checked;
        else if (p.exitCode() == 1 && err.contains(QLatin1String("Troppi tentativi errati")))
            ++held;
        else if (p.exitCode() == 1 && err.contains(QLatin1String("momentaneamente occupata")))
            ++busy; // refused unchecked: as safe as a hold
        else
            other << QStringLiteral("%1: %2").arg(p.exitCode()).arg(err);
    };
    while (started < kGuesses || !running.empty()) {
        while (started < kGuesses && int(running.size()) < together) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(BRIVO_CLI_PATH), cardList(home.path(), wrong));
            p->closeWriteChannel();
            running.push_back(std::move(p));
            ++started;
        }
        finish(*running.front());
        running.erase(running.begin());
    }
    qInfo("%d checked, %d held back, %d busy", checked, held, busy);
    QVERIFY2(other.isEmpty(), qPrintable(other.join(QLatin1Char('\n'))));
    QVERIFY2(checked >= 1 && checked <= 5, qPrintable(QStringLiteral("%1 passwords checked").arg(checked)));
    QCOMPARE(checked + held + busy, kGuesses);
    // Every checked password was counted.
    auto db = ib->connect(QStringLiteral("reader"));
    QVERIFY(db);
    auto failures
        = db->scalar(QStringLiteral("SELECT failures FROM login_attempt WHERE uname = ?"), { QStringLiteral("ROSSI") });
    QVERIFY(failures);
    QCOMPARE(failures.value().toInt(), checked);
}

void TestCliAccess::readingCommandLeavesTheFileUntouched()
{
    BRIVO_FETCH_INFOBASE(ib, QStringLiteral("sqlite"));
    QTemporaryDir home;
    QVERIFY(prepare(*ib, home.path()));
    const QString right = writeFile(home.path(), QStringLiteral("right.txt"), "rossi1\n");
    const QString wrong = writeFile(home.path(), QStringLiteral("wrong.txt"), "sbagliata\n");
    const QString file = ib->location().file;
    auto stamp = [&] {
        const QFileInfo fi(file);
        return std::pair { fi.size(), fi.fileTime(QFileDevice::FileModificationTime) };
    };
    const auto before = stamp();
    QString err;
    for (const QStringList& reading : { cardList(home.path(), right),
             QStringList { QStringLiteral("--home"),
                 home.path(),
                 QStringLiteral("holiday"),
                 QStringLiteral("list"),
                 QStringLiteral("--user"),
                 QStringLiteral("ROSSI"),
                 QStringLiteral("--password-file"),
                 right } }) {
        QVERIFY2(runOnce(reading, &err) == 0, qPrintable(err));
        QCOMPARE(stamp(), before);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    }
    // A wrong password is written down, and the next right one clears it: both are writes.
    QCOMPARE(runOnce(cardList(home.path(), wrong)), 1);
    QVERIFY(stamp() != before);
    QVERIFY2(runOnce(cardList(home.path(), right), &err) == 0, qPrintable(err));
    auto db = ib->connect(QStringLiteral("reader"));
    QVERIFY(db);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM login_attempt")).value().toInt(), 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM station_session")).value().toInt(), 0);
}

QTEST_GUILESS_MAIN(TestCliAccess)
#include "tst_cli_access.moc"
