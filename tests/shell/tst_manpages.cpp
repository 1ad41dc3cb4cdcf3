/*
 * Checks the shipped manual pages and store description against what the programs offer. One test
 * runs the command-line program and holds its help output against the page source; another has
 * groff format both pages; the last two look for fixed phrases. The texts come from the source
 * tree as unfilled templates, through helpers that resolve the path, read the file and strip roff
 * markup. The tests share no state, so their order doesn't matter.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// The manual pages and the store description that ship with the package say what the programs do.
class TestManPages : public QObject
{
    Q_OBJECT
private slots:
    void everyCommandHasItsSection();
    void pagesFormatWithoutWarnings_data();
    void pagesFormatWithoutWarnings();
    void desktopPageTellsTheFirstStart();
    void storeDescriptionNamesTheWork();
};

namespace {

QString sourceFile(const QString& relative)
{
    // BRIVO_TEST_DATA is set by the build and must lie two levels below the directory that the
    // relative paths start from.
    return QDir(QStringLiteral(BRIVO_TEST_DATA "/../..")).filePath(relative);
}

QString read(const QString& relative)
{
    // An unreadable file yields an empty string, so callers notice it only because their later
    // content checks fail.
    QFile f(sourceFile(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text of a roff source as a reader sees it, near enough to look words up in.
QString plain(QString roff)
{
    // Option names are matched as typed, so \fB\-\-all\fR has to become --all first.
    roff.replace(u"\\-"_s, u"-"_s);
    roff.remove(QRegularExpression(u"\\\\f[BIRP]"_s));
    return roff;
}

} // namespace

void TestManPages::everyCommandHasItsSection()
{
    QProcess cli;
    cli.start(QStringLiteral(BRIVO_CLI_PATH), { u"--help"_s });
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QStringList usage = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n');
    const QString page = read(u"resources/man/brivo-cli.1.in"_s);
    QVERIFY(!page.isEmpty());
    for (const char* heading : { ".SH CODICI DI USCITA", ".SH FILE", ".SH ESEMPI", ".SH AMBIENTE" })
        QVERIFY2(page.contains(QLatin1String(heading) + u'\n'), heading);
    // Each command's section holds every option its synopsis names.
    const QStringList sections = page.split(u"\n.S"_s);
    // Gaps are gathered rather than failing at the first, so one run names them all.
    QStringList missing;
    bool commands = false;
    for (const QString& line : usage) {
        commands = commands || line == u"Comandi:";
        if (!commands || !line.startsWith(u"  "_s))
            continue;
        // The first word of an indented line is the command: "  add --from DAY" gives "add".
        const QString command = line.trimmed().section(u' ', 0, 0);
        // The split consumed "\n.S", so ".SS add" now begins "S add" while an .SH heading begins
        // "H". Requiring the newline keeps "add" from matching "add-all".
        QString section;
        for (const QString& s : sections)
            if (s.startsWith(u"S "_s + command + u'\n'))
                section = plain(s);
        if (section.isEmpty()) {
            missing << command;
            continue;
        }
        static const QRegularExpression option(u"--[a-z0-9-]+"_s);
        for (auto it = option.globalMatch(line); it.hasNext();) {
            const QString o = it.next().captured(0);
            if (o != u"--user" && o != u"--password-file" && !section.contains(o))
                missing << command + u' ' + o;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
}

void TestManPages::pagesFormatWithoutWarnings_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("brivo(1)") << u"brivo"_s;
    QTest::newRow("brivo-cli(1)") << u"brivo-cli"_s;
}

void TestManPages::pagesFormatWithoutWarnings()
{
    QFETCH(QString, page);
    const QString groff = QStandardPaths::findExecutable(u"groff"_s);
    if (groff.isEmpty())
        QSKIP("groff is not installed");
    QString roff = read(u"resources/man/"_s + page + u".1.in"_s);
    // The build placeholders get fixed sample values, since groff is fed the raw template.
    roff.replace(u"@BRIVO_RELEASE_DATE@"_s, u"2026-12-22"_s).replace(u"@PROJECT_VERSION@"_s, u"1.0"_s);
    QProcess p;
    // -ww turns on all warnings, which arrive on standard error; -P-cbou has the terminal driver
    // leave out colour, bold and underline sequences, so headings can be searched as plain text.
    p.start(groff, { u"-man"_s, u"-Kutf8"_s, u"-Tutf8"_s, u"-ww"_s, u"-P-cbou"_s });
    QVERIFY(p.waitForStarted());
    p.write(roff.toUtf8());
    // groff reads standard input to its end and would not finish while the channel stays open.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    // Compared before the exit code so that a failure shows groff's own messages.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(u"NOME"_s));
}

void TestManPages::desktopPageTellsTheFirstStart()
{
    const QString page = plain(read(u"resources/man/brivo.1.in"_s));
    QVERIFY(page.contains(u".SH PRIMO AVVIO\n"_s));
    for (const char* choice : { "Crea una nuova base qui ...", "Usa una base esistente ...", "Base dimostrativa" })
        QVERIFY2(page.contains(QString::fromUtf8(choice)), choice);
}

void TestManPages::storeDescriptionNamesTheWork()
{
    const QString xml = read(u"resources/desktop/it.fendra.Brivo.metainfo.xml.in"_s);
    // Takes what follows the first opening tag, then cuts at the first closing one; without an
    // opening tag the result is empty and the first word fails.
    const QString description = xml.section(u"<description>"_s, 1).section(u"</description>"_s, 0, 0);
    for (const char* word : { "assenze", "rotazioni", "verifica delle schede", "iCal", "registro annuale" })
        QVERIFY2(description.contains(QString::fromUtf8(word)), word);
}

QTEST_GUILESS_MAIN(TestManPages)
#include "tst_manpages.moc"
