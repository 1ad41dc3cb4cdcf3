/*
 * Checks the monthly sheet of people by days, first as data and then as a printed PDF. A month
 * card filled by hand goes through PeopleSheet::build and PeopleSheet::report; the second test
 * hands the report on to ReportPainter::writePdf and reads the file back with pdfinfo and
 * pdftotext, so both programs must be on the path.
 */
#include "reports/PeopleSheet.h"
#include "reports/ReportPainter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString pdfText(const QString& file)
{
    QProcess p;
    p.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& file)
{
    QProcess p;
    p.start(u"pdfinfo"_s, { file });
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    // No page count was read, as happens when pdfinfo is not installed; -1 cannot equal the
    // expected 1, so the test fails.
    return -1;
}

QString nameOf(int i) { return u"TURNISTA%1 Nome"_s.arg(i, 2, 10, QLatin1Char('0')); }

} // namespace

class TestPeopleSheet : public QObject
{
    Q_OBJECT
private slots:
    void cellsCarryBothOrganisationsAndAbsences();
    void fortyWorkersAndThirtyOneDaysFitOneSheet_data();
    void fortyWorkersAndThirtyOneDaysFitOneSheet();
};

void TestPeopleSheet::cellsCarryBothOrganisationsAndAbsences()
{
    WorkerShifts::MonthCard card;
    card.year = 2026;
    card.month = 10;
    card.found = true;
    card.wt.setText(2, 1, u"ROSSI Mario"_s); // morning guard at A
    card.wtk.setText(2, 3, u"rossi mario"_s); // night guard at B, the same worker
    card.wt.setText(5, 7, u"ESTRANEO"_s); // a name the registry does not know
    Absence sick;
    sick.codice = 4;
    sick.from = QDate(2026, 10, 6);
    sick.to = QDate(2026, 10, 7);
    sick.kind = u"Malattia"_s;
    const auto m = PeopleSheet::build(card,
        u"Clinica Sole"_s,
        QString(),
        { u"VERDI Anna"_s, u"ROSSI Mario"_s },
        { sick },
        { { 4, u"VERDI Anna"_s } },
        { QDate(2026, 10, 27) });
    // Two registered workers plus the unknown name, in alphabetical order: ESTRANEO, ROSSI, VERDI.
    // The lower-case entry at B falls under ROSSI Mario and adds no fourth person.
    QCOMPARE(m.people.size(), 3);
    QCOMPARE(m.people.at(0).name, u"ESTRANEO"_s);
    QCOMPARE(m.people.at(1).name, u"ROSSI Mario"_s);
    QCOMPARE(m.people.at(1).codes.value(2), QStringList({ u"MGA"_s, u"NGB"_s }));
    // The absence reaches VERDI Anna through code 4 and runs from the 6th to the 7th, so nothing
    // may stand on the 8th.
    QCOMPARE(m.people.at(2).away.value(6), u"M"_s);
    QVERIFY(!m.people.at(2).away.contains(8));
    // Weekends, the archive's holiday and 4 October (a Sunday) are shaded; a Monday is not.
    QVERIFY(m.shadedDays.contains(3) && m.shadedDays.contains(4) && m.shadedDays.contains(27));
    QVERIFY(!m.shadedDays.contains(5));
    const Report r = PeopleSheet::report(m, QPageSize::A4, QDateTime(QDate(2026, 10, 1), QTime(9, 0)));
    // The names take column 0, so a day's column has the day's own number, and cells.at(2) below
    // is the 2nd.
    QCOMPARE(r.columns.size(), 1 + 31);
    QVERIFY(r.columns.at(3).shaded);
    QVERIFY(!r.columns.at(5).shaded);
    QCOMPARE(r.rows.at(1).cells.at(2), u"MGA\nNGB"_s);
    // B was given an empty name, and the legend falls back on Organizzazione B.
    QVERIFY(r.notes.join(u' ').contains(u"B Organizzazione B"_s));
    QVERIFY(r.notes.join(u' ').startsWith(u"MG Mattino Guardia, PG Pomeriggio Guardia, NG Notte Guardia, "
                                          u"MS Mattino Servizio, PS Pomeriggio Servizio; A "_s));
}

void TestPeopleSheet::fortyWorkersAndThirtyOneDaysFitOneSheet_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A3") << int(QPageSize::A3);
    QTest::newRow("A4") << int(QPageSize::A4);
}

void TestPeopleSheet::fortyWorkersAndThirtyOneDaysFitOneSheet()
{
    QFETCH(int, paper);
    WorkerShifts::MonthCard card;
    card.year = 2026;
    card.month = 12;
    card.found = true;
    QStringList workers;
    for (int i = 0; i < 40; ++i)
        workers << nameOf(i);
    // Every day full at both organisations: two or three codes in many cells.
    const int columns[] = { 1, 2, 3, 6, 7 };
    for (int d = 1; d <= 31; ++d)
        for (int c = 0; c < 5; ++c) {
            // The steps 0, 7, 14, 21 and 28 differ modulo 40, so A's five shifts of a day go to
            // five workers: on the 1st, numbers 1, 8, 15, 22 and 29.
            card.wt.setText(d, columns[c], nameOf((d + c * 7) % 40));
            card.wtk.setText(d, columns[c], nameOf((d * 3 + c * 11) % 40));
        }
    const auto m = PeopleSheet::build(card, u"Clinica Sole"_s, u"Ospedale"_s, workers, {}, {}, {});
    QCOMPARE(m.people.size(), 40);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"prospetto.pdf"_s);
    auto pages = ReportPainter::writePdf(
        PeopleSheet::report(m, QPageSize::PageSizeId(paper), QDateTime(QDate(2026, 12, 1), QTime(9, 0))), file);
    QVERIFY2(pages.ok(), qPrintable(pages.message()));
    QCOMPARE(pages.value(), 1);
    // The painter's own count is checked against what pdfinfo finds in the file; the first and
    // last worker, the legend and the title must then show that none of them was dropped to fit.
    QCOMPARE(pdfPages(file), 1);
    const QString text = pdfText(file);
    for (const QString& s : { nameOf(0), nameOf(39), u"Legenda"_s, u"Dicembre 2026"_s })
        QVERIFY2(text.contains(s), qPrintable(s));
    if (const QString look = qEnvironmentVariable("BRIVO_LOOK_DIR"); !look.isEmpty())
        QFile::copy(file, QDir(look).filePath(u"prospetto-%1.pdf"_s.arg(paper)));
}

QTEST_MAIN(TestPeopleSheet)
#include "tst_people_sheet.moc"
