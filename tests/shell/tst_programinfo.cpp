/*
 * Starts the built command line and desktop programs as child processes and checks their exit code
 * and their printed text. The runs share an environment stripped of display settings, so the
 * desktop program has to answer or give up without a screen. Expected version texts come from the
 * same functions the test is linked with.
 */
#include "common/CliRun.h"
#include "infobase/Schema.h"
#include "shell/ProgramInfo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// What both programs say about themselves, run as the user would run them.
class TestProgramInfo : public QObject
{
    Q_OBJECT
private slots:
    void versionNamesEveryPart_data();
    void versionNamesEveryPart();
    void desktopHelpIsItalian();
    void desktopWithoutScreenSaysSoInItalian();
};

namespace {

QProcessEnvironment withoutScreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as offscreen would let the desktop program start
    // without a display.
    for (const char* v : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(v));
    return env;
}

} // namespace

void TestProgramInfo::versionNamesEveryPart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::newRow("the command line") << QStringLiteral(BRIVO_CLI_PATH) << u"brivo-cli"_s;
    QTest::newRow("the desktop program, even without a screen") << QStringLiteral(BRIVO_APP_PATH) << u"brivo"_s;
}

void TestProgramInfo::versionNamesEveryPart()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    const CliRun r = runProgram(program, { u"--version"_s }, {}, withoutScreen());
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.trimmed().split(u'\n');
    // Trimming drops the final line break, which would otherwise count as a fifth, empty line.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), name + u' ' + ProgramInfo::version());
    QVERIFY(QRegularExpression(u"^\\d+\\.\\d+$"_s).match(ProgramInfo::version()).hasMatch());
    QCOMPARE(lines.at(1), u"Schema della base di informazioni: versione %1"_s.arg(Schema::version()));
    // qVersion() names the Qt library loaded by the test, so the program has to run on the same
    // one.
    QCOMPARE(lines.at(2), u"Qt: "_s + QString::fromLatin1(qVersion()));
    // SQLite's own version, as its library answers it.
    QVERIFY2(QRegularExpression(u"^SQLite: 3\\.\\d+\\.\\d+$"_s).match(lines.at(3)).hasMatch(), qPrintable(lines.at(3)));
    QCOMPARE(lines.at(3), u"SQLite: "_s + ProgramInfo::sqliteVersion());
}

void TestProgramInfo::desktopHelpIsItalian()
{
    const CliRun r = runProgram(QStringLiteral(BRIVO_APP_PATH), { u"--help"_s }, {}, withoutScreen());
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(u"Uso: brivo [--home CARTELLA]"_s), qPrintable(r.out));
    QVERIFY(r.out.contains(u"--version"_s));
}

void TestProgramInfo::desktopWithoutScreenSaysSoInItalian()
{
    const CliRun r = runProgram(QStringLiteral(BRIVO_APP_PATH), {}, {}, withoutScreen());
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith(u"brivo: nessuno schermo disponibile"_s), qPrintable(r.err));
    // Qt's own platform plugin messages carry this category; the user should see only the
    // program's sentence.
    QVERIFY2(!r.err.contains(u"qt.qpa"_s), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestProgramInfo)
#include "tst_programinfo.moc"
