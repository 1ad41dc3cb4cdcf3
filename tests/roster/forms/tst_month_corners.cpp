/*
 * Checks where the roster proposes to save its files, what its commands answer on an empty base,
 * which month a worksheet print names and how the list of workers marks those not free. Two
 * temporary folders are kept apart: m_user plays the user's home and m_home the program folder,
 * which is also the current one, so a file proposed in the wrong place can be told by its path.
 * The init method prepares the environment, the clock and the recorders but opens no session,
 * because a test may first have to create a documents folder or choose between the demo and an
 * empty base. It then calls startSession itself.
 */
#include "access/UserAccounts.h"
#include "archives/AbsenceArchive.h"
#include "common/Clock.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/WorksheetPrintForm.h"
#include "roster/forms/DayDelegate.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Menus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// What a coordinator meets at the corners of the month: where files are proposed and under which
// name, an empty base, and which month a print is of.
class TestMonthCorners : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesProposeTheMonthInTheUsersFolder_data();
    void savesProposeTheMonthInTheUsersFolder();
    void anEmptyBaseHasNoCardOnView_data();
    void anEmptyBaseHasNoCardOnView();
    void worksheetPrintSaysItsMonth();
    void theWorkerListMarksWhoIsAwayOrResting();

private:
    void startSession(bool demo);
    // Null until startMainLoop has put a roster form in the window; startSession checks this at
    // its end.
    WorkcardForm* form() const { return qobject_cast<WorkcardForm*>(m_window->manager()); }
    void press(const char* button) { form()->findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

    // The session is made on this folder and the window on that session, so they are released in
    // the opposite order.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_user;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_window;
    QList<Messages::Shown> m_shown;
    // The process's own values, kept so that cleanup can put them back for the next test.
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

void TestMonthCorners::init()
{
    initBrivoResources();
    // The names expected below carry 2019-09, so the date cannot be left to the machine.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    // A user's home of the test's own, so that its documents folder is known.
    m_user = std::make_unique<QTemporaryDir>();
    m_oldHome = qgetenv("HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    // On Unix, Qt takes the home folder from HOME. The configuration folder moves with it, because
    // a user-dirs file found there could send the documents folder elsewhere.
    qputenv("HOME", QFile::encodeName(m_user->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(m_user->path()).filePath(u".config"_s)));
    m_shown.clear();
    Messages::setRecorder([this](const Messages::Shown& s) { m_shown << s; });
    // No file is queued: the tests look at the name proposed, not at a file written.
    FileChoice::setNextFiles({});
}

// The window goes before the session it was built on. The recorders go too, since they hold
// references to this object or to locals of a finished test.
void TestMonthCorners::cleanup()
{
    m_window.reset();
    m_session.reset();
    Messages::setRecorder({});
    FileChoice::clearTestState();
    // The recorder set by the saving test writes to that test's local strings, which no longer
    // exist here.
    ReportOutput::setRecorder({});
    qputenv("HOME", m_oldHome);
    // An empty saved value is taken as unset. Setting the variable to an empty text instead would
    // leave it in the environment.
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    Clock::setFixed(QDateTime());
}

// Opens in order the station, the base and the tables, then names the user, and builds the window
// last on the finished session. With demo false the base is initialised but has no card to show.
void TestMonthCorners::startSession(bool demo)
{
    m_home = std::make_unique<QTemporaryDir>();
    if (demo) {
        QVERIFY(Setup::createDemo(m_home->path(), {}, u"PROVA"_s));
    } else {
        InitOptions o;
        o.adminPassword = u"PROVA"_s;
        QVERIFY(Setup::initInfoBase(m_home->path(), o));
    }
    // As at start-up, the program folder is the current one.
    QDir::setCurrent(m_home->path());
    m_session = std::make_unique<Session>(m_home->path());
    QVERIFY(m_session->openStation());
    QVERIFY(m_session->openInfoBase());
    QVERIFY(m_session->openAllTables());
    m_session->gs_username = UserAccounts::kAdministrator;
    m_window = std::make_unique<MainWindow>(*m_session);
    // The factory and the menus are given before startMainLoop, after which the roster form is
    // expected to be in place.
    m_window->setManagerFactory(Forms::createWorkcard);
    m_window->setMenuBuilder(Forms::DBMCT);
    m_window->resize(1366, 768);
    m_window->show();
    m_window->startMainLoop();
    QVERIFY(form());
}

void TestMonthCorners::savesProposeTheMonthInTheUsersFolder_data()
{
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("the card's calendar, in the documents folder")
        << true << u"ExportCalendar"_s << u"Turni_2019-09.ics"_s;
    QTest::newRow("the card's spreadsheet, in the documents folder")
        << true << u"ExportSheet"_s << u"Scheda_2019-09.xlsx"_s;
    QTest::newRow("the card's calendar, at home without a documents folder")
        << false << u"ExportCalendar"_s << u"Turni_2019-09.ics"_s;
}

// The expected folder is built before the session starts. In the row without documents it is the
// home itself, where mkpath finds the folder already there and succeeds.
void TestMonthCorners::savesProposeTheMonthInTheUsersFolder()
{
    QFETCH(bool, documents);
    QFETCH(QString, command);
    QFETCH(QString, name);
    const QString folder = documents ? QDir(m_user->path()).filePath(u"Documents"_s) : m_user->path();
    QVERIFY(QDir().mkpath(folder));
    startSession(true);
    press(command.toLatin1().constData());
    // The whole path is compared, for example Documents under the test's home followed by
    // Turni_2019-09.ics.
    QCOMPARE(FileChoice::lastProposed(), QDir(folder).filePath(name));
    // The program folder is the current one, so a bare file name would have ended there.
    QVERIFY(!FileChoice::lastProposed().startsWith(m_home->path()));

    // The worksheet goes to the printer dialog under the month's name, from the user's folder.
    QString docFolder;
    QString stem;
    // Stands in for the real output and notes the current folder at the moment the report is
    // handed over, not afterwards.
    ReportOutput::setRecorder([&](const Report& r, ReportOutput::Target) {
        stem = r.fileStem;
        docFolder = QDir::currentPath();
    });
    WorksheetPrintForm print(*m_session);
    print.findChild<QPushButton*>(u"PrintInfo"_s)->click();
    QCOMPARE(stem, u"Turni_2019-09"_s);
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link, which would make equal folders differ as text.
    QCOMPARE(QFileInfo(docFolder).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    // Once the print is over, the program folder must be current again.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_home->path()).canonicalFilePath());
}

void TestMonthCorners::anEmptyBaseHasNoCardOnView_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Alt+L, the calendar") << u"ExportCalendar"_s;
    QTest::newRow("Alt+U, a worker's shifts") << u"WorkerShifts"_s;
}

// Both commands need a card. Without one they must stop at a single message, before a file is
// proposed or a dialog opened.
void TestMonthCorners::anEmptyBaseHasNoCardOnView()
{
    QFETCH(QString, command);
    startSession(false);
    press(command.toLatin1().constData());
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines, QStringList { u"Nessuna scheda in visione."_s });
    // Nothing was offered to write, and no window opened over the card.
    QVERIFY(FileChoice::lastProposed().isEmpty());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestMonthCorners::worksheetPrintSaysItsMonth()
{
    startSession(true);
    WorksheetPrintForm print(*m_session);
    print.show();
    QCOMPARE(print.findChild<QLabel*>(u"periodo"_s)->text(),
        u"Foglio di lavoro di %1"_s.arg(ReportLayouts::period(2019, 9)));
    if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
        print.grab().save(QDir(dir).filePath(u"p01_worksheet.png"_s));
}

// Two marks are looked for in the lists of page A: rest on the 5th after the night of the 4th, and
// absence on the 10th, inside the leave from the 9th to the 11th.
void TestMonthCorners::theWorkerListMarksWhoIsAwayOrResting()
{
    startSession(true);
    // ROSSI Mario (code 1) is on holiday from the 9th to the 11th.
    Absence leave;
    leave.codice = 1;
    leave.from = QDate(2019, 9, 9);
    leave.to = QDate(2019, 9, 11);
    leave.kind = u"Ferie Anno Corrente"_s;
    QVERIFY(AbsenceArchive::save(*m_session->table(u"absence"_s), leave));
    WorkcardForm* f = form();
    f->card().ShowMonth();
    press("ModifyEntity");
    // Someone on the night of the 4th at organisation A, and the morning guard of the 5th.
    const QString night = f->card().days('A').text(4, DayArray::NightGuard).trimmed();
    QVERIFY(!night.isEmpty());
    // The morning guard is used unless the night's worker already stands in it; in that case the
    // morning service of the same day is opened.
    const int column = f->card().days('A').text(5, DayArray::MorningGuard).trimmed() == night ? DayArray::MorningService
                                                                                              : DayArray::MorningGuard;
    // Emptied so that the name found there at the end comes from the choice made in the list.
    QVERIFY(f->card().setCell('A', 10, DayArray::MorningGuard, QString()));
    // Opens a cell as the keyboard does, with Return on the current index, and finds the editor by
    // the cell's name. The result is null if no list opened.
    const auto open = [&](int day, int col) -> QComboBox* {
        DayGrid* grid = f->grid('A');
        grid->setFocus();
        grid->setCurrentIndex(grid->dayModel()->index(day - 1, col));
        QTest::keyClick(grid, Qt::Key_Return);
        return grid->findChild<QComboBox*>(DayModel::cellName(col, day));
    };
    // A question mark means the name is not in the list, which keeps that case apart from a listed
    // worker with no mark.
    const auto markOf = [](QComboBox* combo, const QString& name) {
        const int row = combo->findData(name, DayDelegate::NameRole);
        return row < 0 ? u"?"_s : combo->itemData(row, DayDelegate::MarkRole).toString();
    };
    QComboBox* fifth = open(5, column);
    QVERIFY(fifth);
    QCOMPARE(markOf(fifth, night), u" (a riposo)"_s);
    QVERIFY(fifth->itemData(fifth->findData(night, DayDelegate::NameRole), Qt::ToolTipRole)
                .toString()
                .startsWith(u"A riposo: Notte Guardia del 04-09-2019"_s));
    // The mark is said in the list only: the name the cell takes stays the name.
    QCOMPARE(fifth->itemText(fifth->findData(night, DayDelegate::NameRole)), night);
    // Leaves the cell without choosing, before the next one is opened.
    QTest::keyClick(fifth, Qt::Key_Escape);

    QComboBox* tenth = open(10, DayArray::MorningGuard);
    QVERIFY(tenth);
    QCOMPARE(markOf(tenth, u"ROSSI Mario"_s), u" (assente)"_s);
    // A worker who is neither away nor resting has an empty mark.
    QCOMPARE(markOf(tenth, u"CONTI Giulia"_s), QString());
    tenth->showPopup();
    if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
        tenth->view()->window()->grab().save(QDir(dir).filePath(u"elenco-turnisti-segnati.png"_s));
    tenth->hidePopup();
    // Choosing a marked worker stores his name alone.
    tenth->setCurrentIndex(tenth->findData(u"ROSSI Mario"_s, DayDelegate::NameRole));
    QTest::keyClick(tenth, Qt::Key_Return);
    // Retries while events run, so the check does not depend on the cell being stored by the time
    // the key press returns.
    QTRY_COMPARE(f->card().days('A').text(10, DayArray::MorningGuard).trimmed(), u"ROSSI Mario"_s);
}

QTEST_MAIN(TestMonthCorners)
#include "tst_month_corners.moc"
