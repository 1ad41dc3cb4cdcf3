/*
 * Drives the roster of the demo window with key presses and mouse clicks and checks the outcome
 * against counts taken from the cells and the card itself. init() opens a window for each test and
 * cleanup() closes it after dropping the file answers and the print recorder the test planted.
 * Answers for the file choices are queued before the clicks that use them, and the handler of a
 * modal window is registered before the click that opens it. Messages the program shows are looked
 * up in m_shown, so their number tells how many exports reported a result.
 */
#include "common/forms/CardWindow.h"
#include "common/Clock.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"
#include "reports/forms/ReportOutput.h"
#include "roster/WorkerShifts.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
QString readAll(const QString& file)
{
    // A file that cannot be opened reads as empty text, so a missing export appears as a count of
    // 0 in the comparison that follows.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString pdfText(const QString& file)
{
    // Needs the pdftotext program on the path. The final "-" sends the text to standard output,
    // and -layout keeps words placed as on the page. If the program does not start, the result is
    // empty and the caller's search for the title fails.
    QProcess p;
    p.start(u"pdftotext"_s, { u"-layout"_s, file, u"-"_s });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void lookAt(QWidget& w, const QString& name)
{
    // Pictures are taken only when the variable names a folder; no check depends on them.
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + u".png"_s));
}
} // namespace

// The worker's month on the roster: the search that highlights a worker on both pages, the view
// "Turni del Turnista" and the calendar export, on the demo's card of September 2019.
class TestWorkerMonthForm : public CardWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theSearchHighlightsEveryCellOfTheWorkerOnBothPages();
    void theWorkersViewListsPrintsAndExportsTheirShifts();
    void theRosterExportsTheCardOrTheWorkerFound();

private:
    // Finds a widget below the form by type and object name and gives null when none matches, so
    // the names passed here must stay equal to those set on the widgets.
    template <typename T> T* child(const char* name) const { return form()->findChild<T*>(QString::fromLatin1(name)); }
    // The cells of a page that name the worker, and those highlighted.
    static int count(DayModel* model, const QString& worker, bool highlighted)
    {
        // With `highlighted` set, the worker's name is ignored and each duty cell in the search
        // colour counts; without it, each duty cell whose text names the worker counts. Comparing
        // the two totals shows whether the search marked as many cells as it should. Columns that
        // are not duties stay out of both.
        int n = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex i = model->index(r, c);
                // The search's own yellow: the card check marks other cells in a colour of its own.
                const bool found = i.data(Qt::BackgroundRole).value<QBrush>().color() == QColor(255, 221, 0);
                n += highlighted ? (found && DayModel::isDuty(c) ? 1 : 0)
                                 : (DayModel::isDuty(c) && WorkerShifts::sameWorker(i.data().toString(), worker));
            }
        }
        return n;
    }
};

void TestWorkerMonthForm::initTestCase() { prepareCardTests(); }

void TestWorkerMonthForm::init() { openDemoWindow(); }

void TestWorkerMonthForm::cleanup()
{
    // The recorder planted by the printing test refers to a list local to that test, so it has to
    // be replaced once the test is over.
    FileChoice::clearTestState();
    ReportOutput::setRecorder({});
    closeWindow();
}

void TestWorkerMonthForm::theSearchHighlightsEveryCellOfTheWorkerOnBothPages()
{
    WorkcardForm* f = form();
    DayModel* a = f->grid('A')->dayModel();
    DayModel* b = f->grid('B')->dayModel();
    const QString worker = u"ROSSI Mario"_s;
    // The expected totals come from the cell texts before any search starts, so they do not depend
    // on the highlighting under test.
    const int onA = count(a, worker, false);
    const int onB = count(b, worker, false);
    QVERIFY2(onA > 0 && onB > 0, "the demo has the worker on both pages");

    f->grid('A')->setFocus();
    QTest::keyClick(f->grid('A'), Qt::Key_F, Qt::ControlModifier);
    auto* find = child<QComboBox>("FindWorker");
    QVERIFY(child<QWidget>("FindBar")->isVisible());
    // Focus arrives through the event loop, hence the retrying check; the keys that follow are
    // meant for a box that already has it.
    QTRY_VERIFY(find->hasFocus());
    // Typed in lower case on purpose: the cells hold "ROSSI Mario" and must still be found.
    QTest::keyClicks(find, u"rossi mario"_s);
    QCOMPARE(count(a, worker, true), onA);
    QCOMPARE(count(b, worker, true), onB);
    QCOMPARE(child<QLabel>("FindCount")->text(),
        u"%1 turni: %2 in Clinica San Marco, %3 in Poliambulatorio Santa Chiara"_s.arg(onA + onB).arg(onA).arg(onB));
    lookAt(*m_window, u"ucm_workcard_find"_s);

    // Enter walks through the worker's cells, from the first page to the second.
    QSet<QString> visited;
    // One Enter for each matching cell. The page is read from the tab in front, so the walk must
    // also switch tabs. Cells are collected in a set as page/row/column: if a step returned to a
    // cell already seen, the set would end up smaller than onA + onB.
    for (int i = 0; i < onA + onB; ++i) {
        QTest::keyClick(find, Qt::Key_Return);
        const char page = f->findChild<QTabWidget*>(u"Pageframe1"_s)->currentIndex() == 0 ? 'A' : 'B';
        const QModelIndex at = f->grid(page)->currentIndex();
        QVERIFY(WorkerShifts::sameWorker(at.data().toString(), worker));
        visited.insert(u"%1/%2/%3"_s.arg(QChar::fromLatin1(page)).arg(at.row()).arg(at.column()));
    }
    QCOMPARE(visited.size(), onA + onB);

    // Another card keeps the search; Esc closes it and nothing stays highlighted.
    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(!child<QWidget>("FindBar")->isVisible());
    QCOMPARE(count(a, worker, true), 0);
    QCOMPARE(count(b, worker, true), 0);
}

void TestWorkerMonthForm::theWorkersViewListsPrintsAndExportsTheirShifts()
{
    QTemporaryDir out;
    const QString pdf = out.filePath(u"rossi"_s); // the suffix is added
    const QString ics = out.filePath(u"rossi.ics"_s);
    // The answers are used in the order of the clicks below: first the PDF, then the calendar.
    FileChoice::setNextFiles({ pdf, ics });
    QList<Report> previewed;
    ReportOutput::setRecorder([&](const Report& r, ReportOutput::Target) { previewed << r; });
    WorkcardForm* f = form();
    QTest::keyClick(f->grid('A'), Qt::Key_F, Qt::ControlModifier);
    // The name left in the search box is what the window opened later must already have selected.
    QTest::keyClicks(child<QComboBox>("FindWorker"), u"ROSSI Mario"_s);
    const int shifts = count(f->grid('A')->dayModel(), u"ROSSI Mario"_s, false)
        + count(f->grid('B')->dayModel(), u"ROSSI Mario"_s, false);

    bool seen = false;
    // Registered before the click, because the modal window is handled from inside this function.
    // A failed check leaves only the lambda, so `seen` is set first and the wait below still tells
    // an opened window from one that never came.
    whenModal(u"s02_turnista"_s, [&](QWidget* w) {
        seen = true;
        auto* table = w->findChild<QTableWidget*>(u"Turni"_s);
        QCOMPARE(w->windowTitle(), u"Turni del Turnista"_s);
        QCOMPARE(w->findChild<QComboBox*>(u"turnista"_s)->currentText(), u"ROSSI Mario"_s);
        QCOMPARE(w->findChild<QComboBox*>(u"mese"_s)->currentText(), u"Settembre"_s);
        QCOMPARE(table->rowCount(), shifts);
        // The last seven characters of the first cell are month and year.
        QCOMPARE(table->item(0, 0)->text().right(7), u"09-2019"_s);
        QVERIFY(w->findChild<QLabel*>(u"Totali"_s)->text().startsWith(u"%1 turni:"_s.arg(shifts)));
        lookAt(*w, u"s02_turnista"_s);
        w->findChild<QPushButton*>(u"PreviewInfo"_s)->click();
        w->findChild<QPushButton*>(u"SavePdf"_s)->click();
        w->findChild<QPushButton*>(u"ExportCalendar"_s)->click();
        // The whole year: a heading for the month, the same shifts (the demo has one card).
        w->findChild<QComboBox*>(u"mese"_s)->setCurrentIndex(0);
        QCOMPARE(table->rowCount(), shifts + 1);
        QCOMPARE(table->item(0, 0)->text(), u"Settembre 2019"_s);
        w->findChild<QPushButton*>(u"Command1"_s)->click();
    });
    QTest::mouseClick(child<QPushButton>("WorkerShifts"), Qt::LeftButton);
    QTRY_VERIFY(seen);

    // Preview and PDF were both requested, yet just the preview reaches the recorder.
    QCOMPARE(previewed.size(), 1);
    QCOMPARE(previewed.first().name, u"r02_turnista"_s);
    QCOMPARE(previewed.first().subtitle, u"ROSSI Mario - Settembre 2019"_s);
    const QString printed = pdfText(pdf + u".pdf"_s);
    QVERIFY2(
        printed.contains(u"Turni del Turnista"_s) && printed.contains(u"Clinica San Marco"_s), qPrintable(printed));
    const QString calendar = readAll(ics);
    // In the calendar format each event opens with BEGIN:VEVENT, so counting that line counts the
    // exported shifts.
    QCOMPARE(calendar.count(u"BEGIN:VEVENT"_s), shifts);
    QVERIFY(calendar.contains(u"X-WR-CALNAME:Turni Settembre 2019 - ROSSI Mario"_s));
    QCOMPARE(m_shown.size(), 2); // where the PDF and the calendar went
    QCOMPARE(m_shown.at(1).icon, Messages::Icon::Information);
}

void TestWorkerMonthForm::theRosterExportsTheCardOrTheWorkerFound()
{
    QTemporaryDir out;
    const QString all = out.filePath(u"tutti.ics"_s);
    const QString mine = out.filePath(u"bianchi.ics"_s);
    // One answer for each export click, in order; the empty third one plays the cancelled choice.
    FileChoice::setNextFiles({ all, mine, QString() });
    WorkcardForm* f = form();
    // Counts the filled duties from the card's arrays rather than from the grid. September has 30
    // days, and column 4, which holds notes, is left out. Texts are trimmed because a slot may
    // hold nothing but blanks.
    int filled = 0;
    for (char page : { 'A', 'B' }) {
        const DayArray& days = f->card().days(page);
        for (int day = 1; day <= 30; ++day) {
            for (int column : { 1, 2, 3, 6, 7 })
                filled += days.text(day, column).trimmed().isEmpty() ? 0 : 1;
        }
    }
    // No search is open yet, so the button exports the duties of both pages.
    QTest::mouseClick(child<QPushButton>("ExportCalendar"), Qt::LeftButton);
    QCOMPARE(readAll(all).count(u"BEGIN:VEVENT"_s), filled);

    QTest::keyClick(f->grid('A'), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(child<QComboBox>("FindWorker"), u"BIANCHI Laura"_s);
    // The same button now follows the search and writes only the shifts of the worker found.
    QTest::mouseClick(child<QPushButton>("ExportCalendar"), Qt::LeftButton);
    const QString hers = readAll(mine);
    QCOMPARE(hers.count(u"BEGIN:VEVENT"_s),
        count(f->grid('A')->dayModel(), u"BIANCHI Laura"_s, false)
            + count(f->grid('B')->dayModel(), u"BIANCHI Laura"_s, false));
    QVERIFY(!hers.contains(u"ROSSI"_s));
    QCOMPARE(m_shown.size(), 2);
    QVERIFY(m_shown.at(1).lines.first().startsWith(u"Turni Settembre 2019 - BIANCHI Laura scritto in"_s));

    // A cancelled file choice writes nothing and says nothing.
    QTest::mouseClick(child<QPushButton>("ExportCalendar"), Qt::LeftButton);
    QCOMPARE(m_shown.size(), 2);
}

QTEST_MAIN(TestWorkerMonthForm)
#include "tst_worker_month_form.moc"
