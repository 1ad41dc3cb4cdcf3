/*
 * Drives the report windows as a user would and checks what they show, print, save and export. A
 * test opens a session on a fresh test database, usually writes one March 2024 card into it, then
 * clicks buttons found by object name. Recorders installed in init() catch reports and messages in
 * place of printer and dialogs, queued answers stand in for the file chooser, and the clock is
 * fixed. The saved spreadsheet, CSV and PDF files are then read back from disk and compared with
 * figures worked out from the card. Most tests run once per database backend.
 */
#include "common/Clock.h"
#include "common/TestInfoBase.h"
#include "common/TestSession.h"
#include "common/XlsxReadBack.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"
#include "reports/forms/LedgerForm.h"
#include "reports/forms/MonthHoursForm.h"
#include "reports/forms/PeopleSheetForm.h"
#include "reports/forms/ReportForms.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/StatusForm.h"
#include "reports/forms/WorkerListForm.h"
#include "reports/forms/WorksheetPrintForm.h"
#include "roster/CardStore.h"
#include "roster/MonthGrid.h"
#include "shell/ProgramFolder.h"
#include "shell/Session.h"

#include <QAbstractItemModelTester>
#include <QBarCategoryAxis>
#include <QAbstractBarSeries>
#include <QValueAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QSpinBox>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// What the recorder keeps of one report. The texts are copied out because the recorder gets the
// report only by reference, while the tests look at it after the click has returned.
struct Shown
{
    QString name;
    QString title;
    QStringList texts;
    ReportOutput::Target target;
    // True when the main window was invisible at the moment the report arrived, which can't be
    // found out afterwards because the window is shown again.
    bool othersHidden;
};

// Writes the options row first and opens the session on it afterwards, so the session finds the
// organisation names and hours already stored. Returns null when connecting, inserting or opening
// fails, so callers check the result before using it.
std::unique_ptr<Session> openSession(const TestInfoBase& ib, const QString& orga, const QString& orga01)
{
    {
        // This connection lives only inside the block and is out of scope before the session
        // opens.
        auto db = ib.connect();
        Record options(&Schema::gmemory());
        options.setValue(u"orga"_s, orga);
        options.setValue(u"orga01"_s, orga01);
        // The three figures reappear in the statistics: 10.0 for a working-day morning guard, 25.5
        // for a holiday one and 7.25 for an afternoon service.
        options.setValue(u"n_matg"_s, 10.0);
        options.setValue(u"h_matg"_s, 25.5);
        options.setValue(u"n_poms"_s, 7.25);
        if (!db || !db->insert(options).ok())
            return nullptr;
    }
    auto s = TestSession::open(ib);
    if (!s)
        return nullptr;
    // Places the options cursor on the row just inserted; one test later changes a field of that
    // current row directly.
    s->table(u"gmemory"_s)->first();
    // The user list is printed only for this user name, so a test of the refusal has to replace
    // it.
    s->gs_username = u"AMMINISTRATORE"_s;
    return s;
}

// The March 2024 card: ROSSI Mario on the first page, VERDI Anna on the second.
bool writeCard(Session& s)
{
    // wt holds the first organisation's page and wtk the second's, each addressed by day and
    // column. The name is spelled in two ways on purpose: "rossi mario " with its trailing blank
    // must count as the same worker as "ROSSI Mario".
    DayArray wt;
    DayArray wtk;
    wt.setText(3, 1, u"ROSSI Mario"_s);
    wt.setText(4, 1, u"rossi mario "_s);
    wt.setText(4, 7, u"ROSSI Mario"_s);
    wtk.setText(10, 3, u"VERDI Anna"_s);
    Cursor* cards = s.table(u"monthcrd"_s);
    cards->append();
    cards->setValue(u"anno"_s, 2024);
    cards->setValue(u"mese"_s, 3);
    CardStore::RecordData(*cards, wt, wtk);
    cards->setValue(u"annota"_s, u"Nota della scheda"_s);
    if (!cards->commit().ok())
        return false;
    // Reads the table again after the commit so that the cursor stands on the stored card. Only
    // the table is filled here: s.wt and s.wtk stay as they were, and tests that need the card on
    // display load them separately.
    if (!cards->requery().ok())
        return false;
    cards->first();
    return !cards->eof();
}

void addBackends()
{
    // Qt Test calls the function named like a test plus _data before it and runs the test once for
    // each row added here; QFETCH picks the value up by the column name "backend".
    QTest::addColumn<QString>("backend");
    for (const QString& b : TestInfoBase::backends())
        QTest::newRow(qPrintable(b)) << b;
}

// Saves a picture of the window for viewing by eye, only when BRIVO_LOOK_DIR is set. The result of
// save() is not checked, so a missing folder doesn't fail a test.
void look(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + u".png"_s));
}

} // namespace

class TestReportForms : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around every test and every data row, also when the test
    // has failed, so nothing recorded carries over from one backend to the next.
    void init();
    void cleanup();
    void statusFormShowsTheCardOnDisplay_data() { addBackends(); }
    void statusFormShowsTheCardOnDisplay();
    void worksheetOptionsCarryTheOrganisationNames_data() { addBackends(); }
    void worksheetOptionsCarryTheOrganisationNames();
    void worksheetPrintsTheCurrentCardForTheChosenOrganisation_data() { addBackends(); }
    void worksheetPrintsTheCurrentCardForTheChosenOrganisation();
    void workerListHandsEveryWorkerToItsLayout_data() { addBackends(); }
    void workerListHandsEveryWorkerToItsLayout();
    void userListIsForTheAdministratorOnly_data() { addBackends(); }
    void userListIsForTheAdministratorOnly();
    // This test and the next have no _data function and therefore run once, whatever backends
    // there are.
    void previewOpensThePreviewWindow();
    void synopsisAndCardGoToSpreadsheets();
    void ledgerShowsTheYearWithItsChart_data() { addBackends(); }
    void ledgerShowsTheYearWithItsChart();
    void ledgerChartNamesEveryWorker_data() { addBackends(); }
    void ledgerChartNamesEveryWorker();
    void monthHoursPrintsSavesAndExports_data() { addBackends(); }
    void monthHoursPrintsSavesAndExports();
    void peopleSheetPrintsTheChosenPaper_data() { addBackends(); }
    void peopleSheetPrintsTheChosenPaper();

private:
    // Reports in the order they were issued. Tests use the index to tell a preview click from the
    // print click after it.
    QList<Shown> m_reports;
    QList<Messages::Shown> m_messages;
    // Owned by the fixture without a parent: made in init(), deleted in cleanup(), and read by the
    // report recorder in between.
    QWidget* m_main = nullptr;
};

void TestReportForms::init()
{
    m_reports.clear();
    m_messages.clear();
    // Code that asks Clock for the time gets the same moment on every run, in the month of the
    // test card.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(8, 15)));
    // A window standing for the main window: hidden while a report is prepared and shown.
    m_main = new QWidget;
    m_main->setObjectName(u"main"_s);
    m_main->show();
    // The recorder runs while the report is being issued, so isVisible() tells whether the form
    // had hidden the main window by then. It reads m_main through this and must not outlive it.
    ReportOutput::setRecorder([this](const Report& r, ReportOutput::Target t) {
        m_reports << Shown { r.name, r.title, r.texts(), t, !m_main->isVisible() };
    });
    Messages::setRecorder([this](const Messages::Shown& m) { m_messages << m; });
}

void TestReportForms::cleanup()
{
    // The recorders go before m_main is deleted, since the report recorder dereferences it.
    ReportOutput::setRecorder(nullptr);
    Messages::setRecorder(nullptr);
    // Drops file answers a failed test left in the queue, which would otherwise be handed to the
    // next test's first save.
    FileChoice::clearTestState();
    // An invalid QDateTime takes the place of the fixed moment, so that it doesn't outlast the
    // test.
    Clock::setFixed(QDateTime());
    delete m_main;
    m_main = nullptr;
}

void TestReportForms::statusFormShowsTheCardOnDisplay()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    QVERIFY(writeCard(*s));
    // The arrays of the card on display, with flags as the month grid set them: 3 March is a Sunday.
    s->wt.setText(3, 1, u"ROSSI Mario"_s);
    s->wt.setText(4, 1, u" rossi mario"_s);
    s->wt.setText(4, 7, u"ROSSI Mario"_s);
    s->wtk.setText(10, 3, u"VERDI Anna"_s);
    // Has to run before compute(): the Sunday count in column 8 depends on the day flags that this
    // call sets in the arrays.
    MonthGrid::ShowMonth(2024, 3, {}, s->wt, s->wtk, s->dd);

    StatusForm form(*s);
    QVERIFY(form.compute().ok());
    QCOMPARE(form.windowTitle(), u"Sinossi FOGLI DI LAVORO"_s);
    // The flags are a bit set, so this asks for the one bit and ignores the others.
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* grid = form.findChild<QTableView*>(u"Grid"_s);
    QVERIFY(grid);
    // Checks the model's consistency now and again on each change it signals, and reports a fault
    // as a test failure. It stays alive to the end of the test for that reason.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList headers;
    // Headings carry line breaks for display; they are taken out so that the text can be compared
    // with the plain column names.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString().remove(u'\n');
    QCOMPARE(headers, ShiftStatistics::columnNames());
    // Two rows for four filled slots: the three spellings of ROSSI Mario fall together into one
    // worker, and VERDI Anna is the other.
    QCOMPARE(grid->model()->rowCount(), 2);
    auto cell = [&](int row, int column) { return grid->model()->index(row, column).data().toString(); };
    QCOMPARE(cell(0, 0), u"Clinica Sole"_s);
    QCOMPARE(cell(0, 1), u"ROSSI Mario"_s);
    QCOMPARE(cell(0, 2), u"1"_s); // one working-day morning guard
    QCOMPARE(cell(0, 5), u"1"_s); // one afternoon service
    // Working-day hours: the Monday morning guard gives 10.00 and the afternoon service 7.25,
    // together 17.25. The decimal comma is part of the displayed text.
    QCOMPARE(cell(0, 7), u"17,25"_s);
    QCOMPARE(cell(0, 8), u"1"_s); // the Sunday
    // The total adds the Sunday guard's 25.50 to the 17.25 of working days.
    QCOMPARE(cell(0, 14), u"42,75"_s);
    QCOMPARE(cell(1, 1), u"VERDI Anna"_s);
    // compute() leaves one folder with the TLS prefix in the program's cache folder. The count is
    // compared again after a second form has been computed.
    const QStringList work = QDir(ProgramFolder::cacheFolder(ib->programFolder()))
                                 .entryList({ u"TLS*"_s }, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(work.size(), 1);

    form.show();
    look(form, u"s01_status"_s);
    QTest::mouseClick(form.findChild<QPushButton*>(u"PreviewInfo"_s), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton*>(u"PrintInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 2);
    QCOMPARE(m_reports.at(0).name, u"r02_workmonthsheet_sinossi"_s);
    QCOMPARE(m_reports.at(0).target, ReportOutput::Target::Preview);
    QCOMPARE(m_reports.at(1).target, ReportOutput::Target::Printer);
    // Both halves matter: the main window was hidden while the report was issued, and it is back
    // once the click has returned.
    QVERIFY(m_reports.at(0).othersHidden);
    QVERIFY(m_main->isVisible());
    QVERIFY(m_reports.at(0).texts.contains(u"Marzo 2024"_s));
    QVERIFY(m_reports.at(0).texts.contains(u"Totale Clinica Sole"_s));

    // A second opening gets a new work folder; the card's arrays are read again.
    StatusForm again(*s);
    // The first form is still alive here, so the two must not share a work folder.
    QVERIFY(again.compute().ok());
    QCOMPARE(QDir(ProgramFolder::cacheFolder(ib->programFolder()))
                 .entryList({ u"TLS*"_s }, QDir::Dirs | QDir::NoDotAndDotDot)
                 .size(),
        2);
}

void TestReportForms::worksheetOptionsCarryTheOrganisationNames()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    // The blanks around the first name and the null second name are deliberate: the button must
    // show the trimmed name after a single leading blank, and just that blank when there is no
    // name.
    auto s = openSession(*ib, u"  Clinica Sole "_s, QString());
    QVERIFY(s);
    WorksheetPrintForm form(*s);
    auto* a = form.findChild<QRadioButton*>(u"Option1"_s);
    auto* b = form.findChild<QRadioButton*>(u"Option2"_s);
    QVERIFY(a && b);
    // Until the form is shown the buttons carry the letters A and B; showing it puts in the names
    // from the options row.
    QCOMPARE(a->text(), u" A"_s);
    QCOMPARE(b->text(), u" B"_s);
    form.show();
    QCOMPARE(a->text(), u" Clinica Sole"_s);
    QCOMPARE(b->text(), u" "_s);
    QVERIFY(a->isChecked());
    QCOMPARE(form.option(), 1);

    s->table(u"gmemory"_s)->setValue(u"orga01"_s, u"Ospedale Civile"_s);
    // The form reads the names again when its window is activated. Sending the event directly
    // delivers it at once and doesn't depend on the window system giving the test the focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QCOMPARE(b->text(), u" Ospedale Civile"_s);
    look(form, u"p01_worksheet"_s);
}

void TestReportForms::worksheetPrintsTheCurrentCardForTheChosenOrganisation()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    WorksheetPrintForm form(*s);
    form.show();
    // No card has been written yet, so the click must end in one message and no report.
    QTest::mouseClick(form.findChild<QPushButton*>(u"PreviewInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 0);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).lines, QStringList { u"Nessuna scheda di lavoro da stampare."_s });

    QVERIFY(writeCard(*s));
    QTest::mouseClick(form.findChild<QPushButton*>(u"PreviewInfo"_s), Qt::LeftButton);
    // The click must move the choice from 1 to 2 before printing, because the option decides both
    // the layout and the page of the card that is used.
    form.findChild<QRadioButton*>(u"Option2"_s)->click();
    QCOMPARE(form.option(), 2);
    QTest::mouseClick(form.findChild<QPushButton*>(u"PrintInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 2);
    // References into the list are taken only after both reports have arrived; an append could
    // move the elements and leave an earlier reference dangling.
    const Shown& a = m_reports.at(0);
    const Shown& b = m_reports.at(1);
    QCOMPARE(a.name, u"r01_a_workmonthsheet"_s);
    QCOMPARE(a.title, u"Clinica Sole"_s);
    QCOMPARE(a.target, ReportOutput::Target::Preview);
    QVERIFY(a.texts.contains(u"ROSSI Mario"_s));
    // Each layout prints its own page of the card: ROSSI is only in wt, VERDI only in wtk, and
    // each name must be absent from the other report.
    QVERIFY(!a.texts.contains(u"VERDI Anna"_s));
    QCOMPARE(b.name, u"r01_b_workmonthsheet"_s);
    QCOMPARE(b.title, u"Ospedale"_s);
    QCOMPARE(b.target, ReportOutput::Target::Printer);
    QVERIFY(b.texts.contains(u"Foglio di lavoro di Marzo 2024"_s));
    QVERIFY(b.texts.contains(u"VERDI Anna"_s));
    QVERIFY(b.texts.contains(u"Nota della scheda"_s));
    QVERIFY(!b.texts.contains(u"ROSSI Mario"_s));
    QVERIFY(b.othersHidden);
    QVERIFY(m_main->isVisible());
}

void TestReportForms::workerListHandsEveryWorkerToItsLayout()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    {
        auto db = ib->connect();
        // Fields are code, surname, first name and the escludi flag. The codes run against the
        // alphabet, so a list in insertion order would fail the order check below.
        for (const QString& w :
            { u"1|ROSSI|Mario|0"_s, u"2|BIANCHI|Luca|1"_s, u"3|ROSSI|Anna|0"_s, u"4|NERI|Ugo|0"_s }) {
            const QStringList f = w.split(u'|');
            Record r(&Schema::employee());
            r.setValue(u"codice"_s, f.at(0).toInt());
            r.setValue(u"tcognome"_s, f.at(1));
            r.setValue(u"tnome"_s, f.at(2));
            r.setValue(u"escludi"_s, f.at(3).toInt());
            QVERIFY(db->insert(r).ok());
        }
        // exec() gives the number of rows changed, and exactly one proves that NERI was there to
        // be marked. The row stays in the table, so the list itself has to leave it out.
        QCOMPARE(db->exec(u"UPDATE employee SET deleted = 1 WHERE codice = 4"_s).value(), 1);
    }
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    WorkerListForm form(*s);
    QCOMPARE(form.windowTitle(), u"Stampa TURNISTI"_s);
    form.show();
    look(form, u"p02_turnisti"_s);
    QTest::mouseClick(form.findChild<QPushButton*>(u"PreviewInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).name, u"r02_turnisti"_s);
    const QStringList t = m_reports.at(0).texts;
    const qsizetype bianchi = t.indexOf(u"BIANCHI Luca"_s);
    const qsizetype anna = t.indexOf(u"ROSSI Anna"_s);
    const qsizetype mario = t.indexOf(u"ROSSI Mario"_s);
    // indexOf gives -1 for a missing name. Requiring the first position to be 0 or more and the
    // others to rise proves that all three are present, sorted by surname and then first name.
    // BIANCHI appears although escludi is 1.
    QVERIFY(bianchi >= 0 && bianchi < anna && anna < mario);
    QVERIFY(!t.contains(u"NERI Ugo"_s));
    QVERIFY(t.contains(u"Turni fissi Clinica Sole"_s));
}

void TestReportForms::userListIsForTheAdministratorOnly()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    {
        auto db = ib->connect();
        Record u(&Schema::users());
        u.setValue(u"uname"_s, u"AMMINISTRATORE"_s);
        u.setValue(u"uprofile"_s, u"AMMINISTRATORE"_s);
        u.setValue(u"luname"_s, u"RESPONSABILE DEL SISTEMA"_s);
        // The stored value only needs a recognisable piece of text that the last loop can look for
        // in the printed list.
        u.setValue(u"upass"_s, u"$argon2id$v=19$m=8,t=1,p=1$c2FsZQ$aGFzaA"_s);
        QVERIFY(db->insert(u).ok());
    }
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    // openSession() signs in the administrator, so another name is set to reach the refusal. The
    // check follows the session's user name and not the profile of the row inserted above.
    s->gs_username = u"MROSSI"_s;
    Forms::printUserList(*s, nullptr);
    QCOMPARE(m_reports.size(), 0);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.at(0).lines,
        QStringList { u"La stampa della lista degli utenti è riservata all'AMMINISTRATORE."_s });

    s->gs_username = u"AMMINISTRATORE"_s;
    Forms::printUserList(*s, nullptr);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).name, u"r02_listautenti"_s);
    QCOMPARE(m_reports.at(0).target, ReportOutput::Target::Preview);
    QVERIFY(m_reports.at(0).othersHidden);
    QVERIFY(m_reports.at(0).texts.contains(u"RESPONSABILE DEL SISTEMA"_s));
    // Searches inside each text, because contains() on the list would match only a text equal to
    // the word as a whole.
    for (const QString& text : m_reports.at(0).texts)
        QVERIFY(!text.contains(u"argon2"_s));
}

void TestReportForms::previewOpensThePreviewWindow()
{
    // With the recorder from init() in place the report would be recorded instead of opening a
    // window, so it is removed for this test.
    ReportOutput::setRecorder(nullptr);
    Report r;
    r.title = u"Prova"_s;
    r.columns = { { u"Colonna"_s } };
    r.rows = { { { u"valore"_s } } };
    r.printedAt = Clock::now();
    QString seen;
    // show() doesn't return while the preview is open, so the window has to be closed from within.
    // The timer fires in the dialog's own event loop, notes the title and rejects the dialog,
    // which lets show() come back.
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible()) {
                seen = d->windowTitle();
                d->reject();
            }
        }
    });
    // Must start before show(), as nothing after that call runs until the dialog has closed.
    poll.start();
    QVERIFY(ReportOutput::show(r, ReportOutput::Target::Preview, nullptr));
    QCOMPARE(seen, u"Anteprima Stampa - Prova"_s);
}

void TestReportForms::synopsisAndCardGoToSpreadsheets()
{
    BRIVO_FETCH_INFOBASE(ib, u"sqlite"_s);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    QVERIFY(writeCard(*s));
    // Loads the display arrays from the stored card, on which writeCard() left the cursor. The
    // synopsis and the card export further down work from these arrays.
    CardStore::GetData(s->table(u"monthcrd"_s)->record(), s->wt, s->wtk);
    MonthGrid::ShowMonth(2024, 3, {}, s->wt, s->wtk, s->dd);
    StatusForm form(*s);
    QVERIFY(form.compute().ok());
    form.show();
    auto* exportButton = form.findChild<QPushButton*>(u"ExportSheet"_s);
    QVERIFY(exportButton);
    QCOMPARE(exportButton->text(), u"Alt+&F"_s);
    look(form, u"s01_status_export"_s);

    QTemporaryDir dir;
    const QString book = dir.filePath(u"sinossi"_s); // the dialog's filter gives the ending
    const QString italian = dir.filePath(u"sinossi.csv"_s);
    // Answers are used up in order, one for each click on the export button. The empty string
    // plays a cancelled dialog, so three clicks leave two messages.
    FileChoice::setNextFiles({ book, italian, QString() });
    exportButton->click();
    exportButton->click();
    exportButton->click(); // cancelled: nothing written, nothing said
    QCOMPARE(m_messages.size(), 2);
    // The second line of the message names the file really written, with the ending added to the
    // name typed without one. value(1) gives an empty text instead of failing when the line is
    // missing.
    QCOMPARE(m_messages.at(0).lines.value(1), QDir::toNativeSeparators(book + u".xlsx"_s));
    QString why;
    const auto sheets = readXlsxBack(book + u".xlsx"_s, &why);
    QVERIFY2(!sheets.isEmpty(), qPrintable(why));
    QCOMPARE(sheets[0].name, u"Sinossi Marzo 2024"_s);
    const QString dump = xlsxDump(sheets);
    // Row 1 holds the headings, so the first worker is in row 2, and grid column 1 becomes B.
    QVERIFY2(dump.contains(u"Sinossi Marzo 2024!B2 str ROSSI Mario"_s), qPrintable(dump));
    // Grid column 14 becomes O. The total must arrive as the number 42.75 and not as the text
    // "42,75", or the spreadsheet couldn't calculate with it.
    QVERIFY2(dump.contains(u"Sinossi Marzo 2024!O2 float 42.75"_s), qPrintable(dump));
    QFile csv(italian);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Semicolons separate the fields because the comma is the decimal sign: 17,25 and 25,50 and
    // 42,75 are three fields, not six.
    QVERIFY2(bytes.contains("Clinica Sole;ROSSI Mario;1;0;0;1;0;17,25;1;0;0;0;0;25,50;42,75\n"), bytes.constData());

    // The card on display: a sheet per organisation.
    const QString card = dir.filePath(u"scheda.xlsx"_s);
    FileChoice::setNextFiles({ card });
    Forms::exportCardSheets(*s, m_main);
    const auto cardSheets = readXlsxBack(card, &why);
    // The size is compared first because the next line indexes the second sheet, and a failed
    // QCOMPARE leaves the test.
    QCOMPARE(cardSheets.size(), 2);
    QCOMPARE(cardSheets[1].name, u"Ospedale"_s);
    // Row 1 is taken by the headings, so day 10 is in row 11.
    QVERIFY(xlsxDump(cardSheets).contains(u"Ospedale!G11 str VERDI Anna"_s));
}

void TestReportForms::ledgerShowsTheYearWithItsChart()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    QVERIFY(writeCard(*s)); // March 2024: ROSSI Mario on a Sunday and a Monday, VERDI Anna a Sunday night

    LedgerForm form(*s, 2024);
    QVERIFY(form.compute(2024).ok());
    QCOMPARE(form.windowTitle(), u"Registro Annuale dei Turni"_s);
    auto* grid = form.findChild<QTableView*>(u"Grid"_s);
    QVERIFY(grid);
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->columnCount(), int(YearLedger::columnNames().size()));
    auto* organisation = form.findChild<QComboBox*>(u"Organizzazione"_s);
    QVERIFY(organisation);
    // The box is filled from the computed ledger; the year without cards at the end of the test
    // must leave it empty.
    QCOMPARE(organisation->count(), 2);
    QCOMPARE(organisation->currentText(), u"Clinica Sole"_s);

    // The chart: one category per worker of the organisation, nights, weekends and holidays as bars.
    auto bars = [&] {
        QStringList out;
        // A wrong number of series or a missing axis comes back as text, so the comparison fails
        // with a readable message instead of a null pointer being used.
        const auto series = form.chart()->series();
        if (series.size() != 1)
            return QStringList { u"series: %1"_s.arg(series.size()) };
        auto* bar = qobject_cast<QAbstractBarSeries*>(series.first());
        for (QBarSet* set : bar->barSets()) {
            QStringList values;
            for (int i = 0; i < set->count(); ++i)
                values << QString::number(set->at(i));
            out << set->label() + u' ' + values.join(u',');
        }
        auto* axis = qobject_cast<QBarCategoryAxis*>(form.chart()->axes(Qt::Vertical).value(0));
        out << (axis ? axis->categories().join(u',') : u"no axis"_s);
        return out;
    };
    // Only the guard of Sunday 3 March counts for the weekend; the two shifts on Monday the 4th
    // add to none of the three bars.
    QCOMPARE(bars(), QStringList({ u"Notti 0"_s, u"Sabati e domeniche 1"_s, u"Festività 0"_s, u"ROSSI Mario"_s }));
    // Choosing the other organisation rebuilds the chart. VERDI's night of Sunday 10 March counts
    // twice, as a night and as a weekend shift.
    organisation->setCurrentIndex(1);
    QCOMPARE(bars(), QStringList({ u"Notti 1"_s, u"Sabati e domeniche 1"_s, u"Festività 0"_s, u"VERDI Anna"_s }));
    form.show();
    look(form, u"s02_ledger"_s);

    QTest::mouseClick(form.findChild<QPushButton*>(u"PreviewInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).name, u"r02_registro_annuale"_s);
    QVERIFY(m_reports.at(0).texts.contains(u"Anno 2024"_s));
    QVERIFY(m_reports.at(0).texts.contains(u"Media"_s));
    QVERIFY(m_reports.at(0).texts.contains(u"Ospedale"_s));

    QTemporaryDir dir;
    FileChoice::setNextFiles({ dir.filePath(u"registro.xlsx"_s) });
    form.findChild<QPushButton*>(u"ExportSheet"_s)->click();
    QString why;
    const auto sheets = readXlsxBack(dir.filePath(u"registro.xlsx"_s), &why);
    QVERIFY2(sheets.size() == 1, qPrintable(why));
    QVERIFY(xlsxDump(sheets).contains(u"Registro 2024!B2 str ROSSI Mario"_s));

    // Another year: its cards, here none.
    auto* year = form.findChild<QSpinBox*>(u"Anno"_s);
    QVERIFY(year);
    // Changing the spin box is enough to compute the year anew. The grid, the organisation box and
    // the chart title must all follow, with nothing left over from 2024.
    year->setValue(2023);
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(organisation->count(), 0);
    QVERIFY(form.chart()->title().contains(u"2023"_s));
}

void TestReportForms::ledgerChartNamesEveryWorker()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    // Thirteen workers of March 2024 at A, one night each but the last, who has fourteen.
    static const char* const surnames[] = { "ABATE",
        "BARONE",
        "CARUSO",
        "DE LUCA",
        "ESPOSITO",
        "FERRARI",
        "GALLO",
        "LOMBARDI",
        "MANCINI",
        "NERI",
        "ORLANDO",
        "PELLEGRINI VALENTINI",
        "RIZZO" };
    DayArray wt, wtk;
    QStringList workers;
    for (const char* surname : surnames)
        workers << QString::fromLatin1(surname) + u" Maria Grazia"_s;
    // The twelve take days 15 to 26 and the last worker days 1 to 14, so no slot is written twice.
    // Column 3 is the night guard.
    for (int n = 0; n < 12; ++n)
        wt.setText(15 + n, 3, workers.at(n));
    for (int d = 1; d <= 14; ++d)
        wt.setText(d, 3, workers.last());
    Cursor* cards = s->table(u"monthcrd"_s);
    cards->append();
    cards->setValue(u"anno"_s, 2024);
    cards->setValue(u"mese"_s, 3);
    CardStore::RecordData(*cards, wt, wtk);
    QVERIFY(cards->commit().ok());
    QVERIFY(cards->requery().ok());

    LedgerForm form(*s, 2024);
    QVERIFY(form.compute(2024).ok());
    form.show();
    // The plot area is measured below and gets its final size only when the window has been laid
    // out, hence the wait and the extra round of events.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    look(form, u"s02_ledger-13"_s);
    auto* names = qobject_cast<QBarCategoryAxis*>(form.chart()->axes(Qt::Vertical).value(0));
    QVERIFY(names);
    QStringList shown = names->categories();
    std::reverse(shown.begin(), shown.end()); // bars run upwards: the first worker is on top
    QCOMPARE(shown, workers);
    // The names stand beside the bars, whole: the plot begins after the longest of them.
    int longest = 0;
    // Measured in the axis's own label font, since the width in pixels is what the plot area has
    // to leave free.
    for (const QString& n : std::as_const(shown))
        longest = std::max(longest, QFontMetrics(names->labelsFont()).horizontalAdvance(n));
    QVERIFY2(form.chart()->plotArea().left() >= longest,
        qPrintable(u"plot at %1, name %2 wide"_s.arg(form.chart()->plotArea().left()).arg(longest)));
    // The scale reaches the longest bar.
    auto* counts = qobject_cast<QValueAxis*>(form.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(counts);
    double highest = 0;
    for (QBarSet* set : qobject_cast<QAbstractBarSeries*>(form.chart()->series().first())->barSets()) {
        for (int i = 0; i < set->count(); ++i)
            highest = std::max(highest, set->at(i));
    }
    // Makes sure the scale check means something: the data hold a bar of 14 nights, and an axis
    // made for bars of 1 would not reach it.
    QVERIFY(highest >= 10);
    QVERIFY2(counts->max() >= highest, qPrintable(u"axis to %1, bar %2"_s.arg(counts->max()).arg(highest)));
}

void TestReportForms::monthHoursPrintsSavesAndExports()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    QVERIFY(writeCard(*s)); // March 2024: ROSSI Mario on a Sunday and a Monday, VERDI Anna a Sunday night

    MonthHoursForm form(*s, 2024, 3);
    QVERIFY(form.compute(2024, 3).ok());
    QCOMPARE(form.windowTitle(), u"Ore del Mese"_s);
    auto* grid = form.findChild<QTableWidget*>(u"Ore"_s);
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    // Returns a row as displayed. item() must exist for each cell, including the first column,
    // whose text is empty.
    auto row = [grid](int r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->item(r, c)->text();
        return cells;
    };
    // Three shifts of six hours, one of them on Sunday 3 March; a Sunday night of twelve hours, eight
    // of them at night, four on the Sunday.
    QCOMPARE(row(0),
        QStringList({ QString(),
            u"ROSSI Mario"_s,
            u"Clinica Sole"_s,
            u"3"_s,
            u"18,00"_s,
            u"0,00"_s,
            u"6,00"_s,
            u"0,00"_s,
            u"2"_s,
            u"0"_s,
            u"0"_s,
            u"0"_s,
            u"1"_s }));
    // Skips the empty first cell and stops before the counts by kind.
    QCOMPARE(row(1).mid(1, 7),
        QStringList({ u"VERDI Anna"_s, u"Ospedale"_s, u"1"_s, u"12,00"_s, u"8,00"_s, u"4,00"_s, u"0,00"_s }));
    form.show();
    look(form, u"s03_ore"_s);

    QTest::mouseClick(form.findChild<QPushButton*>(u"PrintInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).name, u"r02_ore_mese"_s);
    QCOMPARE(m_reports.at(0).target, ReportOutput::Target::Printer);
    QVERIFY(m_reports.at(0).texts.contains(u"Marzo 2024"_s));

    QTemporaryDir dir;
    // The first name has no ending and is used by the PDF button, which must add .pdf; the second
    // goes to the spreadsheet export. Swapping the clicks would swap the files.
    FileChoice::setNextFiles({ dir.filePath(u"ore"_s), dir.filePath(u"ore.xlsx"_s) });
    form.findChild<QPushButton*>(u"SavePdf"_s)->click();
    // A missing file has size 0 too, so one test covers both a file not written and an empty one.
    // The first message, if there is one, explains the failure.
    QVERIFY2(QFileInfo(dir.filePath(u"ore.pdf"_s)).size() > 0, qPrintable(m_messages.value(0).lines.join(u' ')));
    form.findChild<QPushButton*>(u"ExportSheet"_s)->click();
    QString why;
    const auto sheets = readXlsxBack(dir.filePath(u"ore.xlsx"_s), &why);
    QVERIFY2(sheets.size() == 1, qPrintable(why));
    // Column E holds the hours shown as "18,00" in the grid. The file stores the number, which
    // reads back as the whole number 18.
    QVERIFY(xlsxDump(sheets).contains(u"Ore Marzo 2024!E2 int 18"_s));

    // A month without a card says so and shows no rows.
    form.findChild<QSpinBox*>(u"Mese"_s)->setValue(4);
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(form.findChild<QLabel*>(u"Fascia"_s)->text().contains(u"Nessuna scheda di lavoro per Aprile 2024"_s));
}

void TestReportForms::peopleSheetPrintsTheChosenPaper()
{
    QFETCH(QString, backend);
    BRIVO_FETCH_INFOBASE(ib, backend);
    auto s = openSession(*ib, u"Clinica Sole"_s, u"Ospedale"_s);
    QVERIFY(s);
    QVERIFY(writeCard(*s));

    PeopleSheetForm form(*s, 2024, 3);
    // Selects the second paper in the list, which the PDF check below expects to be A3.
    form.findChild<QComboBox*>(u"Foglio"_s)->setCurrentIndex(1);
    form.show();
    look(form, u"p03_prospetto"_s);
    QTest::mouseClick(form.findChild<QPushButton*>(u"PreviewInfo"_s), Qt::LeftButton);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).name, u"r02_prospetto_turnisti"_s);
    QVERIFY(m_reports.at(0).othersHidden);
    // Codes for shifts on the card: the morning guard of the first organisation and the night
    // guard of the second.
    QVERIFY(m_reports.at(0).texts.contains(u"MGA"_s));
    QVERIFY(m_reports.at(0).texts.contains(u"NGB"_s));

    QTemporaryDir dir;
    FileChoice::setNextFiles({ dir.filePath(u"prospetto.pdf"_s) });
    form.findChild<QPushButton*>(u"SavePdf"_s)->click();
    // The page size is read by pdfinfo, a separate program that must be installed where the tests
    // run. If it can't be started, waitForFinished() returns false and the test fails here.
    QProcess info;
    info.start(u"pdfinfo"_s, { dir.filePath(u"prospetto.pdf"_s) });
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(u"(A3)"_s) && text.contains(u"Pages:           1"_s), qPrintable(text));

    // A month without a card: the stop message, no report.
    form.findChild<QSpinBox*>(u"Mese"_s)->setValue(5);
    // Forgets anything the PDF save may have reported, so that the single message counted below
    // belongs to the refused print.
    m_messages.clear();
    QTest::mouseClick(form.findChild<QPushButton*>(u"PrintInfo"_s), Qt::LeftButton);
    // Still the one report of the preview: neither saving the PDF nor the refused print reached
    // the recorder.
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.at(0).lines.join(u' ').contains(u"Nessuna scheda di lavoro per Maggio 2024"_s));
}

// Widgets need a QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestReportForms)
#include "tst_report_forms.moc"
