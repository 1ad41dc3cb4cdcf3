/*
 * Drives the worker form through its widgets and checks three sides of each scenario: what the
 * form shows, which messages were recorded and what the database holds. Workers stored directly
 * reach the form only after the employee cursor is requeried and positioned, so that happens
 * before the form is built. The form reuses its browse buttons: while a worker is being added or
 * modified, PreviousEntity confirms and NextEntity cancels, so the same click means different
 * things depending on the mode. Answers to questions have to be arranged before the click that
 * raises them, because the click does not return until the question is closed.
 */
#include "ArchiveFixture.h"

#include "archives/AbsenceArchive.h"
#include "archives/WishArchive.h"
#include "archives/WorkerLimits.h"
#include "archives/forms/StrictDateBox.h"
#include "archives/forms/EmployeeForm.h"
#include "common/Clock.h"
#include "common/Vocabulary.h"
#include "archives/WorkerTokens.h"
#include "reports/Publication.h"
#include "roster/CardStore.h"
#include "shell/EndWork.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Sends a real mouse press and release instead of calling the form's slot, so a disabled button
// does not react, just as for a user.
void click(EmployeeForm& form, const char* button)
{
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

// Reads the code from the field on screen and not from the cursor, so the checks built on it also
// prove that the form was refreshed.
QString shownCode(EmployeeForm& form) { return child<QLineEdit>(form, "codice")->text(); }

void choose(QComboBox* combo, int index)
{
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so it is emitted by hand. The index is set first so that a slot reading the combo
    // finds the new choice.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Presses `button` of the deletion question once it is up (the test is inside its exec()) and keeps
// its text and whether it offered the exclusion.
void answerRemoval(const char* button, QString* text = nullptr, bool* offered = nullptr)
{
    // Has to be armed before the click that opens the question, since that click blocks in the
    // dialog's own event loop, where the timer then fires. The lambda copies the pointers, so the
    // variables behind them must live until the question is answered.
    QTimer::singleShot(20, qApp, [=] {
        QWidget* w = QApplication::activeModalWidget();
        // If the question is not up yet, or another modal window is, a new timer of 20 ms is
        // started and nothing is pressed.
        if (!w || w->objectName() != QStringLiteral("eliminaturnista")) {
            answerRemoval(button, text, offered);
            return;
        }
        // Text and offer are read before the button is pressed, because the press closes the
        // dialog.
        if (text)
            *text = w->findChild<QLabel*>(QStringLiteral("message"))->text();
        // isVisibleTo asks whether the button would show whenever the dialog does, so the result
        // depends on the button having been hidden and not on the state of the window.
        if (offered)
            *offered = w->findChild<QPushButton*>(QStringLiteral("exclude"))->isVisibleTo(w);
        QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    });
}
} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table whose rows are fed one at a time to the test of the same name.
class TestEmployeeForm : public QObject
{
    Q_OBJECT
private slots:
    void newSaveBrowse();
    void browseFollowsTextOrder();
    void cancelDiscards();
    void deleteAsks();
    void deletionCountsTheShiftsToComeAndOffersExclusion();
    void buttonsFollowRights_data();
    void buttonsFollowRights();
    void aNewAddressReplacesThePublishedFiles();
    void fitsALaptopScreenWithLongOrganisationNames();
    void endOfWorkSavesTheWorkerBeingAdded();
    void rotationIsEditedWeekByWeek();
    void absencesPageAddsChangesAndDeletes();
    void absenceDatesAreDaysOfTheCalendar();
    void limitsAreEditedWithTheWorker();
    void wishesPageAddsAndDeletes_data();
    void wishesPageAddsAndDeletes();
};

// Follows one registry from empty to two workers: browse with nothing there, add, browse between
// the two, then modify. The steps build on each other, so the codes 1 and 2 checked later depend
// on the order of the additions.
void TestEmployeeForm::newSaveBrowse()
{
    // Declared before the form so that it is destroyed after it: the form holds a reference to the
    // fixture's session.
    ArchiveFixture f;
    QVERIFY(f.open());
    EmployeeForm form(*f.session);
    form.show();
    auto* status = child<QLabel>(form, "LabelStatus");
    QCOMPARE(status->text(), QStringLiteral("Visione"));

    // An empty registry: both browse commands say so.
    click(form, "PreviousEntity");
    click(form, "NextEntity");
    QCOMPARE(f.takeMessages(),
        (QStringList { QStringLiteral("Prima Scheda dell'Archivio"), QStringLiteral("Ultima Scheda dell'Archivio") }));

    click(form, "NewEntity");
    QCOMPARE(form.mode(), EmployeeForm::Mode::Adding);
    QCOMPARE(status->text(), QStringLiteral("Inserisci"));
    // Adding opens a transaction that stays open until the worker is confirmed or cancelled; the
    // level must be back at 0 after the confirmation below.
    QCOMPARE(f.session->transactionLevel(), 1);
    // The two browse buttons have changed role: from here to the end of the addition
    // PreviousEntity confirms and NextEntity cancels.
    QCOMPARE(child<QPushButton>(form, "PreviousEntity")->text(), QStringLiteral("Alt+&X"));
    QCOMPARE(child<QPushButton>(form, "PreviousEntity")->toolTip(), QStringLiteral("Conferma Modifiche"));
    QCOMPARE(child<QPushButton>(form, "NextEntity")->toolTip(), QStringLiteral("Annulla"));
    QVERIFY(!child<QPushButton>(form, "CloseExit")->isVisible());
    QVERIFY(!child<QLineEdit>(form, "codice")->isEnabled());
    // Keyboard focus is given only to an active window, so the check accepts a form that the
    // platform did not activate.
    QVERIFY(child<QLineEdit>(form, "tcognome")->hasFocus() || !form.isActiveWindow());

    QTest::keyClicks(child<QLineEdit>(form, "tcognome"), QStringLiteral("Rossi"));
    QTest::keyClicks(child<QLineEdit>(form, "tnome"), QStringLiteral("Maria"));
    // Typed key by key so that the field's own filter is at work: "00a1234567" loses the letter,
    // leaving 001234567, and is cut to six digits, 001234.
    QTest::keyClicks(child<QLineEdit>(form, "cap"), QStringLiteral("00a1234567"));
    // Town, province and country are typed in lower case and expected back in capitals, while the
    // surname keeps its case. The province also drops its third letter: "rmx" becomes "RM".
    QTest::keyClicks(child<QLineEdit>(form, "comune"), QStringLiteral("roma"));
    QTest::keyClicks(child<QLineEdit>(form, "prov"), QStringLiteral("rmx"));
    QTest::keyClicks(child<QLineEdit>(form, "paese"), QStringLiteral("italia"));
    QTest::keyClicks(child<QPlainTextEdit>(form, "annota"), QStringLiteral("solo mattine"));
    choose(child<QComboBox>(form, "sesso"), 1);
    QTest::mouseClick(child<QCheckBox>(form, "escludi"), Qt::LeftButton);
    // The position in the combo is the position in the service list: index 9 in wd107 is later
    // compared with service.at(9). Index 0 is the blank choice.
    choose(child<QComboBox>(form, "wd01"), 1);
    choose(child<QComboBox>(form, "wd107"), 9);
    lookAt(form, QStringLiteral("ucm_employee-edit"));
    click(form, "PreviousEntity");
    // A successful save is silent; a message here would mean that the form refused something.
    QCOMPARE(f.takeMessages(), QStringList());
    QCOMPARE(form.mode(), EmployeeForm::Mode::Looking);
    QCOMPARE(f.session->transactionLevel(), 0);
    QCOMPARE(shownCode(form), QStringLiteral("1"));
    QVERIFY(child<QPlainTextEdit>(form, "annota")->isReadOnly());

    auto rows = f.db().selectAll(QStringLiteral("employee"));
    QCOMPARE(rows->size(), 1);
    // Refers to a record inside rows, so rows must stay alive and unchanged while it is used.
    const Record& r = rows->first();
    QCOMPARE(r.integer(QStringLiteral("codice")), qint64(1));
    QCOMPARE(r.text(QStringLiteral("tcognome")), QStringLiteral("Rossi"));
    QCOMPARE(r.text(QStringLiteral("cap")), QStringLiteral("001234")); // digits only, at most six
    QCOMPARE(r.text(QStringLiteral("comune")), QStringLiteral("ROMA"));
    QCOMPARE(r.text(QStringLiteral("prov")), QStringLiteral("RM"));
    QCOMPARE(r.text(QStringLiteral("paese")), QStringLiteral("ITALIA"));
    QCOMPARE(r.text(QStringLiteral("sesso")), QStringLiteral("F"));
    QCOMPARE(r.integer(QStringLiteral("escludi")), qint64(1));
    QCOMPARE(r.text(QStringLiteral("annota")), QStringLiteral("solo mattine"));
    QCOMPARE(r.text(QStringLiteral("wd01")), QStringLiteral("Mattino Guardia     ")); // the row's text itself
    QCOMPARE(r.text(QStringLiteral("wd107")), Support().service.at(9));
    // A day left alone is stored as empty text. QString compares null and empty as equal, so
    // either would pass.
    QCOMPARE(r.text(QStringLiteral("wd02")), QString());

    // A second worker gets the next code; browsing goes between the two.
    click(form, "NewEntity");
    // A new worker starts from blank fields, not from a copy of the one on screen.
    QVERIFY(child<QLineEdit>(form, "tcognome")->text().isEmpty());
    QTest::keyClicks(child<QLineEdit>(form, "tcognome"), QStringLiteral("Bianchi"));
    // The same button does two jobs in a row: this press confirms the addition and returns to view
    // mode, and the next one browses back to worker 1.
    click(form, "PreviousEntity");
    QCOMPARE(shownCode(form), QStringLiteral("2"));
    click(form, "PreviousEntity");
    QCOMPARE(shownCode(form), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(form, "tcognome")->text(), QStringLiteral("Rossi"));
    QCOMPARE(child<QComboBox>(form, "wd01")->currentIndex(), 1);
    QVERIFY(child<QCheckBox>(form, "escludi")->isChecked());
    lookAt(form, QStringLiteral("ucm_employee"));
    click(form, "PreviousEntity"); // the first worker stays shown, the next press says so
    QCOMPARE(f.takeMessages(), QStringList());
    QCOMPARE(shownCode(form), QStringLiteral("1"));
    click(form, "PreviousEntity");
    QCOMPARE(f.takeMessages(), QStringList { QStringLiteral("Prima Scheda dell'Archivio") });

    // A modification is stored in place, notes included.
    click(form, "ModifyEntity");
    QCOMPARE(child<QLabel>(form, "LabelStatus")->text(), QStringLiteral("Modifica"));
    QVERIFY(!child<QPlainTextEdit>(form, "annota")->isReadOnly());
    auto* name = child<QLineEdit>(form, "tnome");
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Maria Grazia"));
    // Ctrl+End puts the caret after the existing notes wherever loading them left it, so the typed
    // text is appended.
    QTest::keyClick(child<QPlainTextEdit>(form, "annota"), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(child<QPlainTextEdit>(form, "annota"), QStringLiteral(", mai notti"));
    click(form, "PreviousEntity");
    QCOMPARE(form.mode(), EmployeeForm::Mode::Looking);
    auto again = f.db().selectAll(QStringLiteral("employee"), QStringLiteral("codice"));
    QCOMPARE(again->first().text(QStringLiteral("tnome")), QStringLiteral("Maria Grazia"));
    QCOMPARE(again->first().text(QStringLiteral("annota")), QStringLiteral("solo mattine, mai notti"));
    // Still two rows: the modification updated the worker's row and did not insert another.
    QCOMPARE(again->size(), 2);
}

// Codes are browsed as text, compared character by character, so "10" comes before "2". The
// workers are stored in the order 2, 10, 1 so that the order of insertion cannot be mistaken for
// the order of browsing.
void TestEmployeeForm::browseFollowsTextOrder()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    for (qint64 code : { 2, 10, 1 })
        QVERIFY(f.storeWorker(code, QStringLiteral("W%1").arg(code), QString()));
    // The rows went in through the database, not through this cursor, so it must read them again
    // and be placed on the first before the form opens on it.
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();
    QStringList visited { shownCode(form) };
    // Three presses for three workers: two of them move, and the third finds no next worker, stays
    // on 2 and gives the message.
    for (int i = 0; i < 3; ++i) {
        click(form, "NextEntity");
        visited << shownCode(form);
    }
    QCOMPARE(
        visited, (QStringList { QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("2") }));
    QCOMPARE(f.takeMessages(), QStringList { QStringLiteral("Ultima Scheda dell'Archivio") });
    QCOMPARE(f.shown.size(), 0);
}

// Cancels an addition and then a modification. In both cases the screen, the stored row and the
// cursor have to return to where they were.
void TestEmployeeForm::cancelDiscards()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("VERDI"), QStringLiteral("LUCA")));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();

    click(form, "NewEntity");
    QTest::keyClicks(child<QLineEdit>(form, "tcognome"), QStringLiteral("Neri"));
    click(form, "NextEntity");
    QCOMPARE(form.mode(), EmployeeForm::Mode::Looking);
    // The count is still that of the one worker stored directly, so the abandoned addition left no
    // row behind.
    QCOMPARE(f.db().count(QStringLiteral("employee")).value(), qint64(1));
    QCOMPARE(child<QLineEdit>(form, "tcognome")->text(), QStringLiteral("VERDI")); // back on the worker shown before

    click(form, "ModifyEntity");
    child<QLineEdit>(form, "tcognome")->selectAll();
    QTest::keyClicks(child<QLineEdit>(form, "tcognome"), QStringLiteral("Gialli"));
    // A weekly choice is changed as well as a text field, since a combo has to be put back too.
    // This worker had none for that day, hence index 0 after the cancel.
    choose(child<QComboBox>(form, "wd03"), 5);
    click(form, "NextEntity");
    QCOMPARE(child<QLineEdit>(form, "tcognome")->text(), QStringLiteral("VERDI"));
    QCOMPARE(child<QComboBox>(form, "wd03")->currentIndex(), 0);
    QCOMPARE(f.db().selectAll(QStringLiteral("employee"))->first().text(QStringLiteral("tcognome")),
        QStringLiteral("VERDI"));
    QCOMPARE(f.session->transactionLevel(), 0);
    // Restoring the screen is not enough: a change left pending in the cursor could still be
    // written by a later commit.
    QVERIFY(!f.table("employee").isModified());
}

// The question is answered first with cancel, which must leave everything as it was, then with
// confirm.
void TestEmployeeForm::deleteAsks()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    for (qint64 code : { 1, 2, 3 })
        QVERIFY(f.storeWorker(code, QStringLiteral("W%1").arg(code), QString()));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();
    // Moves to the middle worker of three, so that after the deletion there is a neighbour on both
    // sides and the check can tell that the form goes back to 1 and not on to 3.
    click(form, "NextEntity");
    QCOMPARE(shownCode(form), QStringLiteral("2"));

    QString asked;
    // Armed before the click, which does not return until the question is answered.
    answerRemoval("cancel", &asked);
    click(form, "KillEntity");
    QVERIFY2(
        asked.startsWith(QStringLiteral("Conferma l'eliminazione del turnista W2 (codice 2)?")), qPrintable(asked));
    QCOMPARE(f.db().count(QStringLiteral("employee")).value(), qint64(3));
    QCOMPARE(shownCode(form), QStringLiteral("2"));
    QCOMPARE(f.session->transactionLevel(), 0);
    answerRemoval("confirm");
    click(form, "KillEntity");
    QCOMPARE(f.db().count(QStringLiteral("employee")).value(), qint64(2));
    QCOMPARE(shownCode(form), QStringLiteral("1")); // one back in code order
    QCOMPARE(f.session->transactionLevel(), 0);
}

// Checks the count of coming shifts quoted in the question against a count made here from the
// stored card, then takes the exclusion offered in place of the deletion.
void TestEmployeeForm::deletionCountsTheShiftsToComeAndOffersExclusion()
{
    // The demo's card of September 2019, seen on Saturday the 7th.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    // Uses the demo information base because the test needs a filled card. The session is opened
    // here in the same order of steps as in the fixture, station, information base, then tables.
    QTemporaryDir home;
    QVERIFY(Setup::createDemo(home.path()));
    Session session(home.path());
    QVERIFY(session.openStation());
    QVERIFY(session.openInfoBase());
    QVERIFY(session.openAllTables());
    Database& db = *session.infoBase();

    // His shifts from the 7th on, read off the stored card cell by cell.
    const QString name = QStringLiteral("ROSSI Mario");
    // The card unpacks into two grids of the same shape, and a worker may stand in either, so both
    // are searched.
    DayArray wt, wtk;
    CardStore::GetData(db.selectAll(QStringLiteral("monthcrd")).value().first(), wt, wtk);
    int expected = 0;
    // Counts from the 7th, today included, to the 30th, the last day of September. Each comparison
    // is worth 0 or 1, so one day and column can add up to two shifts. Cells are trimmed because
    // blanks around a name must not hide a match.
    for (int day = 7; day <= 30; ++day)
        for (int column : { 1, 2, 3, 6, 7 })
            expected += (wt.text(day, column).trimmed() == name) + (wtk.text(day, column).trimmed() == name);
    // Guards the test itself: with no shifts to come there would be no count to look for in the
    // question.
    QVERIFY(expected > 0);

    const qint64 workers = db.count(QStringLiteral("employee")).value();
    EmployeeForm form(session);
    form.show();
    // Moves the form's registry to the worker by surname, and reread then brings the fields into
    // line, which the next check confirms.
    form.registry().findFrom(QStringLiteral("ROSSI"));
    form.registry().reread();
    QCOMPARE(child<QLineEdit>(form, "tcognome")->text(), QStringLiteral("ROSSI"));
    QString asked;
    bool offered = false;
    answerRemoval("exclude", &asked, &offered);
    click(form, "KillEntity");
    QVERIFY(offered);
    QVERIFY2(asked.contains(QStringLiteral("ROSSI Mario")), qPrintable(asked));
    // arg() fills both places of %1, so the total and the figure for 09-2019 must be the same
    // number: with 12 shifts it reads "Ha 12 turni" and "(09-2019: 12)". They agree because his
    // shifts lie in that one month.
    QVERIFY2(
        asked.contains(QStringLiteral("Ha %1 turni nelle schede dal 07-09-2019 in poi (09-2019: %1)").arg(expected)),
        qPrintable(asked));
    QVERIFY(asked.contains(QStringLiteral("Escludi")));

    // Excluded instead: still in the archive, out of the generations; the question no longer offers it.
    auto stored
        = db.scalar(QStringLiteral("SELECT escludi FROM employee WHERE deleted = 0 AND UPPER(tcognome) = 'ROSSI'"));
    QVERIFY(stored);
    QCOMPARE(stored.value().toInt(), 1);
    QCOMPARE(session.transactionLevel(), 0);
    QVERIFY(child<QCheckBox>(form, "escludi")->isChecked());
    // offered still holds true from the first question, so the check after the click can pass only
    // if the second question wrote false.
    answerRemoval("cancel", &asked, &offered);
    click(form, "KillEntity");
    QVERIFY(!offered);
    // Neither the exclusion nor the cancelled question removed a row.
    QCOMPARE(db.count(QStringLiteral("employee")).value(), workers);
    // The clock is shared by the whole process, so the fixed day of 2019 is withdrawn before the
    // tests that follow.
    Clock::setFixed({});
}

void TestEmployeeForm::buttonsFollowRights_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<bool>("kill");
    QTest::newRow("every right shows every command") << true << true << true;
    QTest::newRow("no right leaves search, browse and close") << false << false << false;
    // Tells the rights apart: with all or none granted, a button tied to the wrong right would
    // still pass.
    QTest::newRow("modification alone shows Modify alone") << false << true << false;
}

void TestEmployeeForm::buttonsFollowRights()
{
    QFETCH(bool, insert);
    QFETCH(bool, modify);
    QFETCH(bool, kill);
    ArchiveFixture f;
    QVERIFY(f.open());
    // The rights are set before the form exists, so the test covers the buttons as first shown,
    // not a change while the form is open.
    f.session->rights.set(Rights::Insert, insert);
    f.session->rights.set(Rights::Modify, modify);
    f.session->rights.set(Rights::Delete, kill);
    EmployeeForm form(*f.session);
    form.show();
    QCOMPARE(child<QPushButton>(form, "NewEntity")->isVisible(), insert);
    QCOMPARE(child<QPushButton>(form, "ModifyEntity")->isVisible(), modify);
    QCOMPARE(child<QPushButton>(form, "KillEntity")->isVisible(), kill);
    // Giving a new address has no right of its own: it follows the one for modification.
    QCOMPARE(child<QPushButton>(form, "NewAddress")->isVisible(), modify);
    // Searching, browsing and closing change no data and must stay visible in all the rows of the
    // table.
    for (const char* always : { "SelectEntity", "PreviousEntity", "NextEntity", "CloseExit" })
        QVERIFY2(child<QPushButton>(form, always)->isVisible(), always);
}

// Renewing a worker's token must move his page and calendar to new file names and leave the other
// worker's alone. Deleting him afterwards must take the new files away as well.
void TestEmployeeForm::aNewAddressReplacesThePublishedFiles()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Mario")));
    QVERIFY(f.storeWorker(2, QStringLiteral("VERDI"), QStringLiteral("Anna")));
    const QString pub = f.home.filePath(QStringLiteral("pubblicati"));
    // Written by plain SQL, past the cursor, so the row version is raised by hand in the same
    // statement.
    QVERIFY(f.db().exec(QStringLiteral("UPDATE gmemory SET pubdir = ?, rowversion = rowversion + 1"), { pub }));
    QVERIFY(Publication::publish(f.db(), f.db().selectAll(QStringLiteral("gmemory")).value().first(), Clock::now()));
    // Read after the publication and kept as a copy: the old names are needed later to check that
    // their files are gone.
    const QHash<qint64, QString> before = WorkerTokens::read(f.db()).value();
    // True when both the page and the calendar of a token exist in the publication folder.
    const auto published = [&](const QString& token) {
        return QFileInfo::exists(QDir(pub).filePath(token + QStringLiteral(".html")))
            && QFileInfo::exists(QDir(pub).filePath(token + QStringLiteral(".ics")));
    };
    QVERIFY(published(before.value(1)));

    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();
    QCOMPARE(shownCode(form), QStringLiteral("1"));
    // This question takes its answer from a queue, unlike the one for deletion, which is a real
    // dialog answered through a timer. Success stands for consent.
    DecisionDialog::setNextAnswers({ Answer::Success });
    click(form, "NewAddress");
    QCOMPARE(DecisionDialog::askedQuestions().value(0),
        QStringLiteral("Dare a ROSSI Mario un nuovo indirizzo per la pagina e il calendario dei turni?\n"
                       "L'indirizzo di ora non funzionerà più."));
    const QString renewed = WorkerTokens::read(f.db()).value().value(1);
    QVERIFY(renewed != before.value(1));
    QCOMPARE(f.shown.size(), 1);
    // The message gives the full path of the new page in the platform's own notation, so the
    // expected path is converted too.
    QCOMPARE(f.shown.first().lines,
        (QStringList { QStringLiteral("Nuovo indirizzo di ROSSI Mario:"),
            QDir::toNativeSeparators(QDir(pub).filePath(renewed + QStringLiteral(".html"))) }));
    QVERIFY(!published(before.value(1)));
    QVERIFY(published(renewed));
    // The other worker keeps the token and the files of the first publication.
    QVERIFY(published(before.value(2)));
    lookAt(form, QStringLiteral("ucm_employee_indirizzo"));

    // Deleted, he loses his files; the other worker keeps hers.
    f.shown.clear();
    answerRemoval("confirm");
    click(form, "KillEntity");
    // The message about the new address was cleared above, so anything recorded here comes from
    // the deletion, and its text is printed if the check fails.
    QVERIFY2(f.shown.isEmpty(), qPrintable(f.shown.value(0).lines.join(QLatin1Char('\n'))));
    QVERIFY(!published(renewed));
    QVERIFY(published(before.value(2)));
    DecisionDialog::clearTestState();
}

void TestEmployeeForm::fitsALaptopScreenWithLongOrganisationNames()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    Cursor& gmemory = f.table("gmemory");
    gmemory.setValue(QStringLiteral("orga"), QStringLiteral("Clinica San Marco"));
    gmemory.setValue(QStringLiteral("orga01"), QStringLiteral("Poliambulatorio Santa Chiara"));
    // Committed before the form is built, so that its layout is computed with the long names.
    QVERIFY(gmemory.commit().ok());
    EmployeeForm form(*f.session);
    form.show();
    // 1366 by 768 is the screen of many a ward office: every field and button is on it.
    QVERIFY2(form.sizeHint().width() <= 1366 - 40, qPrintable(QString::number(form.sizeHint().width())));
    // The allowance leaves 1326 by 708 pixels for the form. The hint is the size the layout asks
    // for; the width checked next is the one the window really got.
    QVERIFY2(form.sizeHint().height() <= 768 - 60, qPrintable(QString::number(form.sizeHint().height())));
    QVERIFY(form.width() <= 1366 - 40);
    lookAt(form, QStringLiteral("ucm_employee-orgs"));
}

// Saves through the end-of-work path instead of the form's button: the session commits the work
// still open, and the form has to follow although it did not start the save.
void TestEmployeeForm::endOfWorkSavesTheWorkerBeingAdded()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    {
        // The inner block ends the form's life while the session goes on, so that its withdrawal
        // from the open work can be checked afterwards.
        EmployeeForm form(*f.session);
        form.show();
        // Building the form is enough to register it as open work, before anything is edited.
        QCOMPARE(f.session->openWork().size(), 1);
        click(form, "NewEntity");
        QTest::keyClicks(child<QLineEdit>(form, "tcognome"), QStringLiteral("Rossi"));
        QVERIFY(EndWork::commitOpenWork(*f.session).ok());
        // The form shows the stored worker, in view mode again.
        QCOMPARE(form.mode(), EmployeeForm::Mode::Looking);
        QCOMPARE(child<QLabel>(form, "LabelStatus")->text(), QStringLiteral("Visione"));
        QCOMPARE(shownCode(form), QStringLiteral("1"));
        QCOMPARE(f.session->transactionLevel(), 0);
    }
    QCOMPARE(f.session->openWork().size(), 0); // a closed form's registry is no longer asked
    QCOMPARE(f.db().selectAll(QStringLiteral("employee"))->first().text(QStringLiteral("tcognome")),
        QStringLiteral("Rossi"));
}

// The same combos serve all the weeks of the cycle, and the tab bar says which week they show.
// Changing tab must therefore keep what was entered for the week being left and load that of the
// week being opened.
void TestEmployeeForm::rotationIsEditedWeekByWeek()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Maria")));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();
    auto* weeks = child<QSpinBox>(form, "settimane");
    auto* bar = child<QTabBar>(form, "settimana");
    QVERIFY(!weeks->isEnabled());
    QVERIFY(bar->isHidden()); // one week: nothing to choose

    click(form, "ModifyEntity");
    // Week 1 lives in the worker's own row; the weeks after it are kept apart and read back
    // through readRotation.
    choose(child<QComboBox>(form, "wd01"), 1); // week 1: the worker's own Monday
    weeks->setValue(3);
    // The bar gets one tab for each week as soon as the number changes, without waiting for the
    // save.
    QCOMPARE(bar->count(), 3);
    auto* start = child<QDateEdit>(form, "inizio");
    start->setDate(QDate(2025, 1, 6));
    bar->setCurrentIndex(1);
    QCOMPARE(child<QComboBox>(form, "wd01")->currentIndex(), 0); // a new week starts blank
    choose(child<QComboBox>(form, "wd01"), 5);
    bar->setCurrentIndex(2);
    choose(child<QComboBox>(form, "wd107"), 2);
    bar->setCurrentIndex(0);
    QCOMPARE(child<QComboBox>(form, "wd01")->currentIndex(), 1);
    // Leaves week 2 on screen for the save. The row must still receive week 1, with wd01 at
    // service 1 and not the 5 now shown.
    bar->setCurrentIndex(1);
    lookAt(form, QStringLiteral("ucm_employee-rotation"));
    click(form, "PreviousEntity");
    QCOMPARE(f.takeMessages(), QStringList());
    QCOMPARE(form.mode(), EmployeeForm::Mode::Looking);

    auto rows = f.db().selectAll(QStringLiteral("employee"));
    QCOMPARE(rows->first().text(QStringLiteral("wd01")), Support().service.at(1));
    const auto stored = WeeklyPattern::readRotation(f.db(), 1);
    // The count of 3 includes the worker's own week, so later holds two entries: later.at(0) is
    // week 2 and later.at(1) is week 3. Within a week wd01 is cell 0 and wd107 is cell 13.
    QCOMPARE(stored->weeks(), 3);
    QCOMPARE(stored->start, QDate(2025, 1, 6));
    QCOMPARE(stored->later.at(0)[0], Support().service.at(5));
    QCOMPARE(stored->later.at(1)[13], Support().service.at(2));
    // Browsing shows the weeks too, read-only.
    QCOMPARE(child<QComboBox>(form, "wd01")->currentIndex(), 5);
    QVERIFY(!child<QComboBox>(form, "wd01")->isEnabled());

    // A cycle that does not start on a Monday is refused and the modification stays open.
    click(form, "ModifyEntity");
    // 8 January 2025 is a Wednesday, while the start stored before, the 6th, is a Monday.
    start->setDate(QDate(2025, 1, 8));
    click(form, "PreviousEntity");
    QCOMPARE(f.takeMessages(),
        QStringList { QStringLiteral("La rotazione deve cominciare di lunedì (indicare la data di un lunedì).") });
    QCOMPARE(form.mode(), EmployeeForm::Mode::Editing);
    // Cancels the refused modification, so the Monday stored earlier must still be there.
    click(form, "NextEntity");
    QCOMPARE(WeeklyPattern::readRotation(f.db(), 1)->start, QDate(2025, 1, 6));
}

// Absences are stored at once by their own buttons, not with the worker's confirmation, so this
// page works in view mode and is blocked during a modification.
void TestEmployeeForm::absencesPageAddsChangesAndDeletes()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Maria")));
    QVERIFY(f.storeWorker(2, QStringLiteral("BIANCHI"), QStringLiteral("Luca")));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();
    child<QTabWidget>(form, "Pagine")->setCurrentIndex(1);
    auto* list = child<QTreeWidget>(form, "AbsenceList");
    auto* from = child<StrictDateBox>(form, "dal");
    auto* to = child<StrictDateBox>(form, "al");
    auto* kind = child<QComboBox>(form, "tipo");
    auto* note = child<QLineEdit>(form, "nota");

    from->setDate(QDate(2025, 8, 4));
    to->setDate(QDate(2025, 8, 15));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Ferie Anno Corrente")));
    QTest::keyClicks(note, QStringLiteral("mare"));
    click(form, "AddAbsence");
    from->setDate(QDate(2025, 8, 14)); // overlaps the first
    to->setDate(QDate(2025, 8, 20));
    click(form, "AddAbsence");
    QCOMPARE(f.takeMessages(),
        QStringList {
            QStringLiteral("Il periodo si sovrappone a un'altra assenza del turnista: Ferie Anno Corrente dal "
                           "04-08-2025 al 15-08-2025 - mare.") });
    from->setDate(QDate(2025, 11, 3));
    // The same day in both boxes is a valid absence of one day.
    to->setDate(QDate(2025, 11, 3));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Malattia")));
    note->clear();
    click(form, "AddAbsence");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("04-08-2025"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("Malattia"));
    lookAt(form, QStringLiteral("ucm_employee-assenze"));

    // The first period, chosen, comes back in the boxes; changed, it is stored in place.
    list->setCurrentItem(list->topLevelItem(0));
    QCOMPARE(from->date(), QDate(2025, 8, 4));
    QCOMPARE(note->text(), QStringLiteral("mare"));
    // The new period, 4 to 22 August, overlaps the stored one, 4 to 15 August, of the very absence
    // being changed. It must be accepted, so the overlap check has to leave that row out.
    to->setDate(QDate(2025, 8, 22));
    click(form, "ModifyAbsence");
    QCOMPARE(f.takeMessages(), QStringList());
    QCOMPARE(AbsenceArchive::list(f.db(), 1)->first().to, QDate(2025, 8, 22));

    // Another worker has none; back on the first, one is deleted after the question.
    click(form, "NextEntity");
    QCOMPARE(list->topLevelItemCount(), 0);
    // With an empty list there is nothing to delete, and the button says so by being disabled.
    QVERIFY(!child<QPushButton>(form, "DeleteAbsence")->isEnabled());
    click(form, "PreviousEntity");
    QCOMPARE(list->topLevelItemCount(), 2);
    list->setCurrentItem(list->topLevelItem(1));
    DecisionDialog::setNextAnswers({ Answer::Success });
    click(form, "DeleteAbsence");
    QCOMPARE(DecisionDialog::askedQuestions(),
        QStringList { QStringLiteral("Conferma l'eliminazione dell'assenza \nMalattia 03-11-2025 - 03-11-2025 ?") });
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(AbsenceArchive::list(f.db(), 1)->size(), 1);

    // While the worker is being modified the periods wait.
    click(form, "ModifyEntity");
    // The confirm and cancel of the worker come first; the cancel below gives the button back.
    QVERIFY(!child<QPushButton>(form, "AddAbsence")->isEnabled());
    click(form, "NextEntity");
    QVERIFY(child<QPushButton>(form, "AddAbsence")->isEnabled());
}

void TestEmployeeForm::absenceDatesAreDaysOfTheCalendar()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Maria")));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    // The work year is the yardstick for a date that looks far off, so it is fixed here and does
    // not depend on the day of the run.
    f.session->gs_anno = 2027;
    DecisionDialog::clearTestState();
    EmployeeForm form(*f.session);
    form.show();
    // The dates below are typed after moving the focus, which works dependably only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    child<QTabWidget>(form, "Pagine")->setCurrentIndex(1);
    auto* from = child<StrictDateBox>(form, "dal");
    auto* to = child<StrictDateBox>(form, "al");
    auto* kind = child<QComboBox>(form, "tipo");
    kind->setCurrentIndex(kind->findText(QStringLiteral("Malattia")));
    // One click anywhere in a box, then the digits: the whole date is typed anew.
    const auto type = [&](StrictDateBox* box, const QString& digits) {
        // Takes the focus away first, so that the click enters the box afresh even when it was the
        // last one used.
        child<QLineEdit>(form, "nota")->setFocus();
        // Clicks 8 pixels from the right edge, at half height, away from the start of the text.
        // The digits must still replace the whole date from its first place.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, box->height() / 2));
        QTest::keyClicks(box, digits);
    };

    // 31 February is no day: told, nothing stored.
    type(from, QStringLiteral("31022027"));
    // The box keeps an impossible date as typed, with the dashes put in, and does not correct it
    // to a near one. That is what lets the message quote it.
    QCOMPARE(from->text(), QStringLiteral("31-02-2027"));
    type(to, QStringLiteral("03032027"));
    click(form, "AddAbsence");
    QCOMPARE(f.takeMessages(),
        QStringList { QStringLiteral("Data di inizio non valida: 31-02-2027 non è un giorno del calendario.") });
    // Four digits give a day and a month without a year. This counts as incomplete and has its own
    // message, distinct from the one for an impossible day.
    type(from, QStringLiteral("0102"));
    click(form, "AddAbsence");
    QCOMPARE(f.takeMessages(), QStringList { QStringLiteral("Informazioni incomplete.") });
    QCOMPARE(AbsenceArchive::list(f.db(), 1)->size(), 0);

    // Far from the work year the page asks first; declined, nothing is stored.
    type(from, QStringLiteral("03102202"));
    type(to, QStringLiteral("04102202"));
    // Fail declines the question, so the absence in 2202 must not be stored.
    DecisionDialog::setNextAnswers({ Answer::Fail });
    click(form, "AddAbsence");
    QCOMPARE(DecisionDialog::askedQuestions(),
        QStringList { QStringLiteral("La data 03-10-2202 è lontana dall'anno di lavoro 2027.\nRegistrare comunque "
                                     "l'assenza?") });
    QCOMPARE(AbsenceArchive::list(f.db(), 1)->size(), 0);
    // Forgets the question already asked, so the empty list checked below proves that dates within
    // the work year raise none.
    DecisionDialog::clearTestState();
    DecisionDialog::setNextAnswers({});
    // The period runs over the end of February: from the 26th to 2 March 2027.
    type(from, QStringLiteral("26022027"));
    type(to, QStringLiteral("02032027"));
    click(form, "AddAbsence");
    QCOMPARE(f.takeMessages(), QStringList());
    QCOMPARE(DecisionDialog::askedQuestions(), QStringList());
    const auto stored = AbsenceArchive::list(f.db(), 1).value();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().from, QDate(2027, 2, 26));
    QCOMPARE(stored.first().to, QDate(2027, 3, 2));
    lookAt(form, QStringLiteral("ucm_employee-assenze-date"));
}

// Limits are edited and confirmed together with the worker, although they are read back separately
// through WorkerLimits.
void TestEmployeeForm::limitsAreEditedWithTheWorker()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Maria")));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    EmployeeForm form(*f.session);
    form.show();
    auto* shifts = child<QSpinBox>(form, "maxturni");
    auto* nights = child<QSpinBox>(form, "maxnotti");
    auto* orgB = child<QCheckBox>(form, "ammessaB");
    auto* night = child<QCheckBox>(form, "colonna3");
    // Free until limited: no limit, every organisation and slot ticked, nothing to change in view.
    QCOMPARE(shifts->text(), QStringLiteral("Nessun limite"));
    QVERIFY(orgB->isChecked() && night->isChecked());
    QVERIFY(!shifts->isEnabled());
    // A click in view mode must leave the tick where it is.
    QTest::mouseClick(orgB, Qt::LeftButton);
    QVERIFY(orgB->isChecked());

    click(form, "ModifyEntity");
    shifts->setValue(16);
    nights->setValue(4);
    QTest::mouseClick(orgB, Qt::LeftButton);
    QTest::mouseClick(night, Qt::LeftButton);
    lookAt(form, QStringLiteral("ucm_employee-limiti"));
    click(form, "PreviousEntity");
    QCOMPARE(f.takeMessages(), QStringList());
    // Built whole and compared in one go. Unticking ammessaB clears the second organisation,
    // giving true and false, and unticking colonna3 takes 3 out of the columns 1, 2, 3, 6, 7.
    WorkerLimit expected;
    expected.codice = 1;
    expected.maxShifts = 16;
    expected.maxNights = 4;
    expected.organisations = { true, false };
    expected.columns = { 1, 2, 6, 7 };
    QCOMPARE(WorkerLimits::read(f.db(), 1).value(), expected);
    // After the save the form shows the stored limits, and not the state with no limits it opened
    // with.
    QVERIFY(!orgB->isChecked() && !night->isChecked());
    QCOMPARE(shifts->value(), 16);

    // Cancelled, a change of the limits leaves the stored ones.
    click(form, "ModifyEntity");
    nights->setValue(0);
    click(form, "NextEntity");
    QCOMPARE(nights->value(), 4);
    QCOMPARE(WorkerLimits::read(f.db(), 1)->maxNights, 4);
}

void TestEmployeeForm::wishesPageAddsAndDeletes_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("kill");
    QTest::newRow("every right") << true << true;
    // Without the rights the stored wish must still be listed, with neither button in sight.
    QTest::newRow("no right: the list only") << false << false;
}

void TestEmployeeForm::wishesPageAddsAndDeletes()
{
    QFETCH(bool, insert);
    QFETCH(bool, kill);
    ArchiveFixture f;
    QVERIFY(f.open());
    QVERIFY(f.storeWorker(1, QStringLiteral("ROSSI"), QStringLiteral("Maria")));
    QVERIFY(f.storeWorker(2, QStringLiteral("BIANCHI"), QStringLiteral("Luca")));
    // Stored before the form opens, so that the row without rights has something to list and the
    // other has a second wish to delete.
    QVERIFY(WishArchive::add(f.db(), { 0, 1, QDate(2027, 3, 8), QStringLiteral("Preferisce Notte"), {} }));
    QVERIFY(f.table("employee").requery());
    f.table("employee").first();
    f.session->gs_anno = 2027;
    f.session->rights.set(Rights::Insert, insert);
    f.session->rights.set(Rights::Delete, kill);
    EmployeeForm form(*f.session);
    form.show();
    auto* pages = child<QTabWidget>(form, "Pagine");
    QCOMPARE(pages->tabText(2), QStringLiteral("Desideri"));
    pages->setCurrentIndex(2);
    auto* list = child<QTreeWidget>(form, "WishList");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Lun 08-03-2027"));
    QCOMPARE(child<QPushButton>(form, "AddWish")->isVisible(), insert);
    QCOMPARE(child<QPushButton>(form, "DeleteWish")->isVisible(), kill);
    // The remaining steps need the buttons, so the row without rights ends here.
    if (!insert)
        return;

    auto* kind = child<QComboBox>(form, "tipodesiderio");
    child<StrictDateBox>(form, "giorno")->setDate(QDate(2027, 3, 1));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Non disponibile")));
    QTest::keyClicks(child<QLineEdit>(form, "notadesiderio"), QStringLiteral("visita"));
    click(form, "AddWish");
    QCOMPARE(f.takeMessages(), QStringList());
    // One wish a day: a second for the same day is refused and nothing changes.
    click(form, "AddWish");
    // The second press used the values still in the boxes, as the day in the message shows.
    QCOMPARE(
        f.takeMessages(), QStringList { QStringLiteral("Desiderio già presente per il turnista 1 il 01-03-2027.") });
    QCOMPARE(list->topLevelItemCount(), 2);
    // The wish for 1 March was added later but stands above the one for 8 March: the list goes by
    // day, not by order of entry.
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Non disponibile"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("visita"));
    lookAt(form, QStringLiteral("ucm_employee-desideri"));

    // Another worker has none; while the worker is being modified the wishes wait.
    click(form, "NextEntity");
    QCOMPARE(list->topLevelItemCount(), 0);
    click(form, "PreviousEntity");
    click(form, "ModifyEntity");
    QVERIFY(!child<QPushButton>(form, "AddWish")->isEnabled());
    // Cancels the modification, so the form is in view mode again and a wish can be deleted.
    click(form, "NextEntity");

    // Second in day order, so this is the preference for 8 March stored at the start.
    list->setCurrentItem(list->topLevelItem(1));
    DecisionDialog::setNextAnswers({ Answer::Success });
    click(form, "DeleteWish");
    QCOMPARE(DecisionDialog::askedQuestions(),
        QStringList { QStringLiteral("Conferma l'eliminazione del desiderio \nPreferisce Notte 08-03-2027 ?") });
    const QVector<Wish> left = WishArchive::list(f.db(), 1).value();
    QCOMPARE(left.size(), 1);
    // What is left is "Non disponibile", which counts as a hard wish; the check also proves that
    // the right one was deleted.
    QVERIFY(left.first().hard());
    QCOMPARE(list->topLevelItemCount(), 1);
}

// Supplies a main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestEmployeeForm)
#include "tst_employee_form.moc"
