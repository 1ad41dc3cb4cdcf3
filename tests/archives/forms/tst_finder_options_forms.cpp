/*
 * Qt Test cases that drive two windows with simulated keys and clicks, the worker finder and the
 * global options form, and then check what they leave behind. Each test opens its own
 * ArchiveFixture, whose session and database the windows work on, so no test sees another's rows.
 * Finder tests compare the list's colours with the shared employee cursor, then the answer and the
 * worker left current. Options tests write through the form, let it close and go out of scope, and
 * read the gmemory row back from the database.
 */
#include "access/Rights.h"
#include "ArchiveFixture.h"

#include "archives/forms/EmployeeFinder.h"
#include "archives/AbsenceArchive.h"
#include "archives/forms/GlobalOptionsForm.h"
#include "reports/MonthHours.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>

namespace {
// Asks the list's model for the colour of column 0, so it checks what the model reports and not
// painted pixels. A row outside the model gives an invalid colour, which matches neither expected
// colour.
QColor background(EmployeeFinder& finder, int row)
{
    return child<QTableView>(finder, "List")->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
}
} // namespace

// Qt Test runs the private slots in the order declared. finderKeys_data is not a test of its own:
// its name ties it to finderKeys, which runs once for each row it supplies.
class TestFinderOptionsForms : public QObject
{
    Q_OBJECT
private slots:
    void finderKeys_data();
    void finderKeys();
    void finderShowsItsWholeTitleAndTheStartingWorker();
    void optionsShowAndSave();
    void optionsWithoutTheRightAreOnlyShown();
};

void TestFinderOptionsForms::finderKeys_data()
{
    // Values streamed into a row must follow this column order and these types. Key and answer
    // travel as int and are compared or cast back in finderKeys.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finalKey");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("current");
    // The start text is surname and first name run together: VERDILUCA finds the worker stored as
    // VERDI and LUCA.
    QTest::newRow("opening on a name puts the highlight on it and ENTER confirms it") << QStringLiteral(
        "VERDILUCA") << QString() << int(Qt::Key_Return) << int(Answer::Success) << QStringLiteral("VERDI");
    QTest::newRow("a name no key begins with opens on the first worker")
        << QStringLiteral("ZZZ") << QString() << int(Qt::Key_Return) << int(Answer::Success)
        << QStringLiteral("BIANCHI");
    // This row confirms with Key_Enter, the keypad key, while the other confirming rows use
    // Key_Return, so both are covered.
    QTest::newRow("typing the beginning of a surname reaches it")
        << QString() << QStringLiteral("ros") << int(Qt::Key_Enter) << int(Answer::Success) << QStringLiteral("ROSSI");
    // ROSS reaches ROSSI; the X then matches nobody, yet the highlight stays and ENTER takes
    // ROSSI.
    QTest::newRow("a letter no name continues leaves ENTER on the highlighted worker")
        << QString() << QStringLiteral("rossx") << int(Qt::Key_Return) << int(Answer::Success)
        << QStringLiteral("ROSSI");
    // Three workers are involved: opening moves to VERDI, the letter b moves on to BIANCHI, and
    // ESC must undo both moves and go back to NERI.
    QTest::newRow("ESC returns to the worker current before opening")
        << QStringLiteral("VERDILUCA") << QStringLiteral("b") << int(Qt::Key_Escape) << int(Answer::Fail)
        << QStringLiteral("NERI");
}

void TestFinderOptionsForms::finderKeys()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(int, finalKey);
    QFETCH(int, answer);
    QFETCH(QString, current);
    ArchiveFixture f;
    QVERIFY(f.open());
    int code = 0;
    // Codes run from 1 to 4 in this order, which is not the name order. BIANCHI has code 3 but
    // comes first by name, so opening on the first worker shows that names decide.
    for (const char* name : { "VERDI", "ROSSI", "BIANCHI", "NERI" })
        QVERIFY(f.storeWorker(++code, QString::fromLatin1(name), QStringLiteral("LUCA")));
    Cursor& employee = f.table("employee");
    QVERIFY(employee.requery());
    QVERIFY(employee.seek(QStringLiteral("4"), Cursor::Match::Exact)); // NERI is shown by the registry

    EmployeeFinder finder(*f.session, FinderSearch::SeekMode::ByName, start);
    finder.show();
    QCOMPARE(finder.windowTitle(), QStringLiteral("Seleziona TURNISTA  [ INVIO: Conferma   ESC: Annulla ]"));
    auto* text = child<QLineEdit>(finder, "Text1");
    QTest::keyClicks(text, typed);
    // Typed letters appear in capitals, and a letter that matches nobody stays in the field: rossx
    // reads ROSSX. With nothing typed the field must be empty, even when a start name was given.
    QCOMPARE(text->text(), typed.toUpper());
    // The highlight is where the table stands, in light green; the other rows are white.
    const int highlighted = child<QTableView>(finder, "List")
                                ->model()
                                ->match(child<QTableView>(finder, "List")->model()->index(0, 0),
                                    Qt::DisplayRole,
                                    employee.trimmed(QStringLiteral("tcognome")))
                                .value(0)
                                .row();
    // If the cursor's surname is not in the list, match() returns nothing, value(0) is an invalid
    // index and the row is -1; the colour is then invalid and this check fails.
    QCOMPARE(background(finder, highlighted), QColor(144, 238, 144));
    // Any row but the highlighted one will do: row 1 when the highlight is on row 0, otherwise row
    // 0.
    QCOMPARE(background(finder, highlighted == 0 ? 1 : 0), QColor(Qt::white));
    if (typed == QLatin1String("ros"))
        lookAt(finder, QStringLiteral("fis_employee"));
    // The key goes to the text field, not to the list. The finder is a local object, so its answer
    // can still be read after it has hidden itself.
    QTest::keyClick(text, Qt::Key(finalKey));
    QCOMPARE(int(finder.answer()), answer);
    QVERIFY(!finder.isVisible());
    QCOMPARE(employee.trimmed(QStringLiteral("tcognome")), current);
    QCOMPARE(employee.order(), QStringLiteral("v2"));
}

void TestFinderOptionsForms::finderShowsItsWholeTitleAndTheStartingWorker()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    // More workers than the list shows at once, the starting one last in name order.
    for (int code = 1; code <= 16; ++code)
        QVERIFY(f.storeWorker(
            code, QStringLiteral("COGNOME%1").arg(code, 2, 10, QLatin1Char('0')), QStringLiteral("NOME")));
    QVERIFY(f.table("employee").requery());
    EmployeeFinder finder(*f.session, FinderSearch::SeekMode::ByName, QStringLiteral("COGNOME16NOME"));
    finder.show();
    // The row's position and the scrolling are meaningful once the window is laid out on screen,
    // hence the wait.
    QVERIFY(QTest::qWaitForWindowExposed(&finder));
    auto* list = child<QTableView>(finder, "List");
    // Surnames are padded to two digits so that text order equals number order; COGNOME16 is
    // therefore in the last of the 16 rows.
    const int row = list->model()->rowCount() - 1;
    QCOMPARE(background(finder, row), QColor(144, 238, 144));
    // visualRect is in viewport coordinates, so it is compared with the viewport's rectangle; a
    // row cut off at the edge fails too.
    const QRect shown = list->visualRect(list->model()->index(row, 0));
    QVERIFY2(list->viewport()->rect().contains(shown), "the highlighted worker is scrolled into view");
    // The caption tells the two keys: the window is wide enough for all of it.
    QVERIFY(finder.width() >= finder.fontMetrics().horizontalAdvance(finder.windowTitle()) + 120);
}

void TestFinderOptionsForms::optionsShowAndSave()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    Cursor& g = f.table("gmemory");
    g.first();
    g.setValue(QStringLiteral("n_matg"), 1234.5);
    // The value must be committed before the form is built, since the form is expected to show it
    // on opening.
    QVERIFY(g.commit());

    {
        GlobalOptionsForm form(*f.session);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* matg = child<QLineEdit>(form, "n_matg");
        auto* notg = child<QLineEdit>(form, "h_notg");
        QCOMPARE(matg->text(), QStringLiteral("1 234.50"));
        QCOMPARE(notg->text(), QString()); // zero shows blank
        QCOMPARE(child<QLineEdit>(form, "orga")->text(), QStringLiteral("Organizzazione A"));
        // The open form holds a transaction; the level must be back to 0 once this block ends.
        QCOMPARE(f.session->transactionLevel(), 1);

        notg->setFocus();
        // A comma is accepted as the decimal sign, and the text is reformatted when focus leaves:
        // 6,5 becomes 6.50.
        QTest::keyClicks(notg, QStringLiteral("6,5"));
        child<QLineEdit>(form, "orga01")->setFocus();
        QCOMPARE(notg->text(), QStringLiteral("6.50"));
        matg->setFocus();
        // Gaining focus removes the digit grouping, and leaving puts it back.
        QCOMPARE(matg->text(), QStringLiteral("1234.50"));
        // Selecting everything makes the typing replace 1234.50. Eight digits are kept, 12345678,
        // shown as 12 345 678.00.
        matg->selectAll();
        QTest::keyClicks(matg, QStringLiteral("123456789")); // the ninth digit is not taken
        child<QLineEdit>(form, "orga")->setFocus();
        QCOMPARE(matg->text(), QStringLiteral("12 345 678.00"));
        // Shift times: the usual ones until changed; a typed time is stored, the others stay empty.
        auto* nightEnd = child<QTimeEdit>(form, "tf_not01");
        QCOMPARE(child<QTimeEdit>(form, "ti_mat")->time(), QTime(8, 0));
        QCOMPARE(nightEnd->time(), QTime(8, 0));
        nightEnd->setFocus();
        // With the hour section selected, typing 07 changes the hour and leaves the minutes at 00.
        nightEnd->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(nightEnd, QStringLiteral("07"));
        QCOMPARE(nightEnd->time(), QTime(7, 0));
        auto* nights = child<QSpinBox>(form, "maxnotti");
        QCOMPARE(nights->value(), 3); // the usual limit until set
        nights->setValue(4);
        // The night window of the month's hours: 22:00 to 06:00 until changed.
        auto* windowStart = child<QTimeEdit>(form, "ti_fnot");
        QCOMPARE(windowStart->time(), QTime(22, 0));
        QCOMPARE(child<QTimeEdit>(form, "tf_fnot")->time(), QTime(6, 0));
        windowStart->setTime(QTime(21, 30));
        // Every kind of absence keeps a worker off the card but the on-call and the monitoring duties.
        QVERIFY(child<QCheckBox>(form, "assenza7")->isChecked()); // Malattia
        QVERIFY(!child<QCheckBox>(form, "assenza6")->isChecked()); // Turno di Reperibilità
        QVERIFY(!child<QCheckBox>(form, "assenza9")->isChecked()); // Turno di Monitoraggio
        child<QCheckBox>(form, "assenza12")->setChecked(false); // Sciopero
        // The planner's numbers show their defaults until set; a switch off.
        auto* services = child<QCheckBox>(form, "copriserv");
        QVERIFY(!services->isChecked());
        QCOMPARE(child<QSpinBox>(form, "pianosec")->value(), 10);
        QCOMPARE(child<QSpinBox>(form, "pianothr")->value(), 1);
        QCOMPARE(child<QSpinBox>(form, "peso_cambio")->value(), 10);
        QCOMPARE(child<QSpinBox>(form, "peso_equil")->value(), 4);
        QCOMPARE(child<QSpinBox>(form, "peso_desid")->value(), 3);
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(services->isChecked()); // a mnemonic clicks a box a moment later
        QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), child<QSpinBox>(form, "peso_equil"));
        // One step up takes the weight from 4 to 5, the value expected in the saved row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        lookAt(form, QStringLiteral("gsets"));
        // The close box saves as CloseExit does.
        form.close();
        QVERIFY(form.saved());
    }
    QCOMPARE(f.session->transactionLevel(), 0);
    auto rows = f.db().selectAll(QStringLiteral("gmemory"));
    QCOMPARE(rows->first().number(QStringLiteral("h_notg")), 6.5);
    QCOMPARE(rows->first().number(QStringLiteral("n_matg")), 12345678.0);
    QCOMPARE(rows->first().trimmed(QStringLiteral("tf_not01")), QStringLiteral("07:00"));
    // The form displayed 08:00 here, but an untouched default is not written to the row.
    QCOMPARE(rows->first().trimmed(QStringLiteral("ti_mat")), QString());
    QCOMPARE(ShiftTimes::fromOptions(rows->first()).end(2, ShiftTimes::Kind::Night), QTime(7, 0));
    QCOMPARE(rows->first().integer(QStringLiteral("maxnotti")), 4);
    QCOMPARE(rows->first().integer(QStringLiteral("copriserv")), 1);
    QCOMPARE(rows->first().integer(QStringLiteral("peso_equil")), 5);
    QCOMPARE(rows->first().integer(QStringLiteral("pianosec")), 0); // left to its default
    QCOMPARE(MonthHours::nightStart(rows->first()), QTime(21, 30));
    QCOMPARE(MonthHours::nightEnd(rows->first()), QTime(6, 0));
    // The expected list is the default kinds without the one unticked above; it must come back
    // both from the row and from the database.
    QStringList counted = AbsenceArchive::defaultAwayKinds();
    counted.removeAll(QStringLiteral("Sciopero"));
    QCOMPARE(AbsenceArchive::awayKinds(rows->first()), counted);
    QCOMPARE(AbsenceArchive::awayKinds(f.db()).value(), counted);

    // Another station changed the options meanwhile: the save fails with its message and the form closes.
    {
        GlobalOptionsForm form(*f.session);
        form.show();
        // The update has to fall between the form's opening and its save, so that the row and its
        // rowversion change underneath the form.
        auto other = f.db().exec(QStringLiteral("UPDATE gmemory SET orga = 'ALTRA', rowversion = rowversion + 1"));
        QVERIFY(other);
        QTest::keyClicks(child<QLineEdit>(form, "orga"), QStringLiteral(" X"));
        QTest::mouseClick(child<QPushButton>(form, "CloseExit"), Qt::LeftButton);
        QVERIFY(!form.saved());
        QVERIFY(!form.isVisible());
    }
    // The count covers the whole test, so the successful save earlier must have shown no message.
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.first().icon, Messages::Icon::Exclamation);
    QCOMPARE(f.shown.first().title, QStringLiteral("Messaggio per l'Utente"));
    QCOMPARE(f.shown.first().lines,
        (QStringList { QStringLiteral("Registrazione modifiche momentaneamente non possibile."),
            QStringLiteral("Riprovare più tardi ...") }));
    // A failed save must end the form's transaction as well.
    QCOMPARE(f.session->transactionLevel(), 0);
}

void TestFinderOptionsForms::optionsWithoutTheRightAreOnlyShown()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    f.session->gs_username = QStringLiteral("ROSSI");
    // User name and rights are set before the form is built; the notice it shows names both the
    // user and the missing right.
    f.session->rights = Rights(QStringLiteral("101"));
    {
        GlobalOptionsForm form(*f.session);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY2(child<QLabel>(form, "ReadOnly")
                     ->text()
                     .contains(QStringLiteral(
                         "Operazione non consentita: l'utente ROSSI non ha il diritto \"Variazione Dati\".")),
            qPrintable(child<QLabel>(form, "ReadOnly")->text()));
        auto* orga = child<QLineEdit>(form, "orga");
        // Text, number, mnemonic and mouse are each tried in turn. The verdict comes from the
        // stored row, not from what the widgets display.
        orga->setFocus();
        QTest::keyClicks(orga, QStringLiteral("ALTRA"));
        auto* nights = child<QSpinBox>(form, "maxnotti");
        nights->setFocus();
        QTest::keyClick(nights, Qt::Key_Up);
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
        QTest::mouseClick(child<QCheckBox>(form, "assenza12"), Qt::LeftButton);
        lookAt(form, QStringLiteral("gsets_readonly"));
        form.close();
    }
    const auto rows = f.db().selectAll(QStringLiteral("gmemory"));
    QCOMPARE(rows->first().trimmed(QStringLiteral("orga")), QStringLiteral("Organizzazione A"));
    // Zero is the unset state, which the form displays as 3, so neither the key press nor the
    // displayed default was stored.
    QCOMPARE(rows->first().integer(QStringLiteral("maxnotti")), 0);
    QCOMPARE(rows->first().integer(QStringLiteral("copriserv")), 0);
    QCOMPARE(AbsenceArchive::awayKinds(rows->first()), AbsenceArchive::defaultAwayKinds());
}

QTEST_MAIN(TestFinderOptionsForms)
#include "tst_finder_options_forms.moc"
