/*
 * Drives the holiday form through real clicks and key presses, then checks its buttons, boxes,
 * list, messages and the rows of table lmh. Each test opens its own ArchiveFixture before building
 * the form on that fixture's session, so form, table and database share one session and its
 * transaction level. Rows a test inserts directly into the database need a requery of the table
 * before the form is created. Messages and questions are read back from the fixture and from
 * DecisionDialog, whose answers must be queued before the click that asks.
 */
#include "access/Rights.h"
#include "ArchiveFixture.h"
#include "common/Log.h"

#include "archives/HolidayYears.h"
#include "archives/forms/HolidaysForm.h"
#include "shell/EndWork.h"

#include <QFile>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// Types as a user would: the old text is selected and removed first, then the cursor goes home,
// because in the date box the separators stay behind and digits must start at the first place.
// "16082024" thus reads as "16-08-2024". An empty text leaves the box empty, since no key follows
// the Backspace.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    box->home(false);
    QTest::keyClicks(box, text);
}

// Flattens what the list displays into one "date|description" string for each row, in the order
// shown, so content and ordering are compared together. The third column, the every-year mark, is
// left out and must be checked separately.
QStringList listed(HolidaysForm& form)
{
    auto* list = child<QTableView>(form, "List");
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, 0).data().toString() + QLatin1Char('|')
                + list->model()->index(r, 1).data().toString();
    return out;
}

// Gives the names in the fixed order of the array, not in screen order, so expected lists must
// follow that order. A button counts as visible only once its window is shown, so call this after
// form.show(). The names are object names and must match letter for letter.
QStringList visibleButtons(HolidaysForm& form)
{
    QStringList out;
    for (const char* name :
        { "AddEntity", "ModifyEntity", "DeleteEntity", "Confirm", "Annul", "Exit_Close", "CLose_Select" }) {
        if (child<QPushButton>(form, name)->isVisible())
            out << QString::fromLatin1(name);
    }
    return out;
}
} // namespace

class TestHolidaysForm : public QObject
{
    Q_OBJECT
private slots:
    void addDuplicateModify();
    void refusals_data();
    void refusals();
    void deleteAsksAndOrdersByHeader();
    void rightsAsTheCommandsHaveThem_data();
    void rightsAsTheCommandsHaveThem();
    void endOfWorkStoresTheHolidayTyped();
    void everyYearAndNationalHolidays();
};

// Follows one form through its modes: adding, a refused duplicate, further additions, annulling,
// then two modifications. The steps build on each other's rows, so a new step in the middle
// changes the lists expected later.
void TestHolidaysForm::addDuplicateModify()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    HolidaysForm form(*f.session);
    form.show();
    // Taken before any mode change, to be compared after the first stored holiday, when buttons
    // have been hidden and shown.
    const QSize shownSize = form.size();
    QCOMPARE(form.windowTitle(), QStringLiteral("Festività Locale e Mobili"));
    QCOMPARE(visibleButtons(form),
        (QStringList { QStringLiteral("AddEntity"),
            QStringLiteral("ModifyEntity"),
            QStringLiteral("DeleteEntity"),
            QStringLiteral("Exit_Close"),
            QStringLiteral("CLose_Select") }));
    auto* date = child<QLineEdit>(form, "hdate");
    auto* desc = child<QLineEdit>(form, "hdesc");
    // While looking, the boxes only display the selected row; they become editable in the adding
    // and editing modes.
    QVERIFY(!date->isEnabled() && !desc->isEnabled());

    QTest::mouseClick(child<QPushButton>(form, "AddEntity"), Qt::LeftButton);
    QCOMPARE(form.mode(), HolidaysForm::Mode::Adding);
    QCOMPARE(visibleButtons(form), (QStringList { QStringLiteral("Confirm"), QStringLiteral("Annul") }));
    QVERIFY(date->isEnabled() && !child<QTableView>(form, "List")->isEnabled());
    // An addition holds a transaction open from the moment it starts. The level is 1 again after a
    // successful Confirm, because the next addition has begun, and returns to 0 only when the form
    // goes back to looking.
    QCOMPARE(f.session->transactionLevel(), 1);
    type(date, QStringLiteral("16082024"));
    type(desc, QStringLiteral("san rocco"));
    QCOMPARE(desc->text(), QStringLiteral("SAN ROCCO")); // upper case as typed
    lookAt(form, QStringLiteral("usm_lmh-adding"));
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    QCOMPARE(f.takeMessages(), QStringList());
    // Stored, and straight on to the next addition with empty boxes.
    QCOMPARE(form.mode(), HolidaysForm::Mode::Adding);
    // An empty date box still shows the two separators, so its text is "--" and not an empty
    // string.
    QCOMPARE(date->text(), QStringLiteral("--"));
    QVERIFY(desc->text().isEmpty());
    QCOMPARE(f.session->transactionLevel(), 1);
    QCOMPARE(listed(form), QStringList { QStringLiteral("16-08-2024|SAN ROCCO") });
    QCOMPARE(form.size(), shownSize); // the window does not jump in size while holidays are entered

    // The same date again is refused and nothing is written; the addition goes on. The refusal is
    // written down in brivo.log too.
    QVERIFY(Log::open(f.home.path()));
    type(date, QStringLiteral("16082024"));
    type(desc, QStringLiteral("doppione"));
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    // The icon and title are read from f.shown before takeMessages() is called, because taking the
    // messages clears them: the later comparison with an empty list depends on that.
    QCOMPARE(f.shown.size(), 1);
    QCOMPARE(f.shown.first().icon, Messages::Icon::Stop);
    QCOMPARE(f.shown.first().title, QStringLiteral("ATTENZIONE !!!"));
    QCOMPARE(f.takeMessages(), QStringList { QStringLiteral("Codice già presente.") });
    QCOMPARE(form.mode(), HolidaysForm::Mode::Adding);
    // Counts in the database itself, since a list that merely had not been refreshed would also
    // show one row.
    QCOMPARE(f.db().count(QStringLiteral("lmh")).value(), qint64(1));
    // The log is closed before it is opened for reading, so that the refusal is looked for in a
    // finished file.
    Log::close();
    {
        QFile log(Log::fileName(f.home.path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("brivo.forms"))
                && logged.contains(QStringLiteral("[duplicate key] Codice già presente.")),
            qPrintable(logged));
    }

    // The same day of another year is another holiday; an empty description is accepted.
    type(date, QStringLiteral("16082025"));
    // Clears the description as well as leaving it out: the box still holds "doppione" from the
    // refused attempt, which kept its values for correction.
    type(desc, QString());
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    type(date, QStringLiteral("01112024"));
    type(desc, QStringLiteral("ognissanti"));
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    // Each Confirm of an addition starts another one, so Annul is the way out. It drops only the
    // blank addition just begun; the two holidays confirmed before it stay.
    QTest::mouseClick(child<QPushButton>(form, "Annul"), Qt::LeftButton);
    QCOMPARE(form.mode(), HolidaysForm::Mode::Looking);
    QCOMPARE(f.session->transactionLevel(), 0);
    // The order is that of the dates and not of their text: as text "01-11-2024" would come before
    // "16-08-2024", but August precedes November, and the 2025 holiday comes last.
    QCOMPARE(listed(form),
        (QStringList { QStringLiteral("16-08-2024|SAN ROCCO"),
            QStringLiteral("01-11-2024|OGNISSANTI"),
            QStringLiteral("16-08-2025|") }));

    // Modify the description only: no duplicate check, the description is replaced.
    auto* list = child<QTableView>(form, "List");
    // The click goes to the viewport, which is the widget that receives mouse events in a table
    // view, and visualRect() gives its position in the same coordinates. Selecting the row fills
    // the boxes, which ModifyEntity then works on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
    QCOMPARE(date->text(), QStringLiteral("16-08-2024"));
    QTest::mouseClick(child<QPushButton>(form, "ModifyEntity"), Qt::LeftButton);
    QCOMPARE(form.mode(), HolidaysForm::Mode::Editing);
    QCOMPARE(desc->text(), QStringLiteral("SAN ROCCO"));
    type(desc, QStringLiteral("san rocco patrono"));
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    QCOMPARE(f.takeMessages(), QStringList());
    // Unlike an addition, a confirmed modification ends in looking mode and does not start
    // another. The modified row remains the current one, which the next click on ModifyEntity
    // relies on.
    QCOMPARE(form.mode(), HolidaysForm::Mode::Looking);
    QCOMPARE(listed(form).first(), QStringLiteral("16-08-2024|SAN ROCCO PATRONO"));

    // Moving it onto the date of another holiday is refused.
    QTest::mouseClick(child<QPushButton>(form, "ModifyEntity"), Qt::LeftButton);
    type(date, QStringLiteral("01112024"));
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    QCOMPARE(f.takeMessages(), QStringList { QStringLiteral("Codice già presente.") });
    // The refusal leaves the modification open, so the new date below is typed straight away
    // without pressing ModifyEntity again.
    QCOMPARE(form.mode(), HolidaysForm::Mode::Editing);
    // Moving it to a free date is stored, and the list keeps date order.
    type(date, QStringLiteral("02112024"));
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    QCOMPARE(listed(form),
        (QStringList { QStringLiteral("01-11-2024|OGNISSANTI"),
            QStringLiteral("02-11-2024|SAN ROCCO PATRONO"),
            QStringLiteral("16-08-2025|") }));
    QCOMPARE(f.session->transactionLevel(), 0);
    lookAt(form, QStringLiteral("usm_lmh"));
}

// Each row names a command, the date typed if the command starts an edit, the one message expected
// and the mode left behind. The mode travels as an int, so the enum needs no registration as a
// metatype.
void TestHolidaysForm::refusals_data()
{
    QTest::addColumn<bool>("withHoliday");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dateTyped");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("mode");
    QTest::newRow("modify with an empty list asks for a selection")
        << false << QStringLiteral("ModifyEntity") << QString()
        << QStringLiteral("Non è stata effetuata alcuna selezione.") << int(HolidaysForm::Mode::Looking);
    QTest::newRow("confirming an addition without a date says the information is incomplete")
        << false << QStringLiteral("AddEntity") << QString() << QStringLiteral("Informazioni incomplete.")
        << int(HolidaysForm::Mode::Adding);
    QTest::newRow("a date the calendar does not have is refused")
        << false << QStringLiteral("AddEntity") << QStringLiteral("30022024") << QStringLiteral("Data non valida.")
        << int(HolidaysForm::Mode::Adding);
    // Eight blanks, one for each digit place of the date, overwrite the existing date; the result
    // counts as missing and not as an invalid date.
    QTest::newRow("emptying the date of a modification says the information is incomplete")
        << true << QStringLiteral("ModifyEntity") << QStringLiteral("        ")
        << QStringLiteral("Informazioni incomplete.") << int(HolidaysForm::Mode::Editing);
}

// Runs one refused command from start to end and checks that it gave exactly one message, left the
// expected mode and did not alter the number of stored holidays.
void TestHolidaysForm::refusals()
{
    QFETCH(bool, withHoliday);
    QFETCH(QString, command);
    QFETCH(QString, dateTyped);
    QFETCH(QString, message);
    QFETCH(int, mode);
    ArchiveFixture f;
    QVERIFY(f.open());
    if (withHoliday) {
        Record r(&Schema::lmh());
        r.setValue(QStringLiteral("hdate"), QDate(2024, 12, 8));
        QVERIFY(f.db().insert(r));
        // The row went in through the database and not through the session's table, so the table
        // has to read again before the form shows it.
        QVERIFY(f.table("lmh").requery());
    }
    HolidaysForm form(*f.session);
    form.show();
    QTest::mouseClick(child<QPushButton>(form, qPrintable(command)), Qt::LeftButton);
    // A command refused at once never leaves looking mode, and then there is nothing to type or
    // confirm. With the empty list, ModifyEntity has already given its message here; pressing
    // Confirm as well would go beyond the case.
    if (form.mode() != HolidaysForm::Mode::Looking) {
        auto* date = child<QLineEdit>(form, "hdate");
        date->clear();
        date->home(false);
        QTest::keyClicks(date, dateTyped);
        QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    }
    QCOMPARE(f.takeMessages(), QStringList { message });
    QCOMPARE(int(form.mode()), mode);
    QCOMPARE(f.db().count(QStringLiteral("lmh")).value(), qint64(withHoliday ? 1 : 0));
}

// The rights string has one character for each right, with 0 for a refused one: the first is
// insert, the second modify and the third delete. So "101" allows inserting and deleting but
// refuses Alt+M. National holidays add rows, which is why they fall under insert.
void TestHolidaysForm::rightsAsTheCommandsHaveThem_data()
{
    QTest::addColumn<QString>("rights"); // the user's rights string
    QTest::addColumn<char>("key"); // pressed with Alt
    QTest::addColumn<QString>("right"); // the one refused
    QTest::newRow("without insert, Alt+I is refused") << "011" << 'i' << "Inserimento Dati";
    QTest::newRow("without insert, the national holidays are refused") << "011" << 'n' << "Inserimento Dati";
    QTest::newRow("without modify, Alt+M is refused") << "101" << 'm' << "Variazione Dati";
    QTest::newRow("without delete, Alt+E is refused") << "110" << 'e' << "Eliminazione";
}

// Sends the access key of a command whose right is missing and expects one message naming user and
// right, with the form still looking and the single holiday unchanged.
void TestHolidaysForm::rightsAsTheCommandsHaveThem()
{
    QFETCH(QString, rights);
    QFETCH(char, key);
    QFETCH(QString, right);
    ArchiveFixture f;
    QVERIFY(f.open());
    Record r(&Schema::lmh());
    r.setValue(QStringLiteral("hdate"), QDate(2024, 12, 8));
    r.setValue(QStringLiteral("hdesc"), QStringLiteral("IMMACOLATA"));
    QVERIFY(f.db().insert(r));
    QVERIFY(f.table("lmh").requery());
    f.session->gs_username = QStringLiteral("ROSSI");
    // User name and rights are set before the form is built, so they are in place for whatever the
    // form reads on creation or later.
    f.session->rights = Rights(rights);
    HolidaysForm form(*f.session);
    form.show();
    // Access keys work only in the active window; without this wait the key could arrive too early
    // and no message would appear.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A yes is queued in case a question is asked in spite of the missing right: the deletion
    // would then go through and the row check at the end would fail.
    DecisionDialog::setNextAnswers({ Answer::Success });
    QTest::keyClick(&form, key, Qt::AltModifier);
    QTRY_VERIFY(!f.shown.isEmpty()); // an access key clicks its button a moment later
    // The message of brivo-cli, and nothing changed or begun.
    QCOMPARE(f.takeMessages(),
        QStringList {
            QStringLiteral("Operazione non consentita: l'utente ROSSI non ha il diritto \"%1\".").arg(right) });
    QCOMPARE(form.mode(), HolidaysForm::Mode::Looking);
    const auto rows = f.db().selectAll(QStringLiteral("lmh"));
    QCOMPARE(rows->size(), 1);
    // The count alone would not reveal an altered row, so the description is compared too.
    QCOMPARE(rows->first().trimmed(QStringLiteral("hdesc")), QStringLiteral("IMMACOLATA"));
}

// Checks that sorting, selection and deletion work together: a header click changes both the order
// and the current row, and the deletion then acts on the row selected in that order.
void TestHolidaysForm::deleteAsksAndOrdersByHeader()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    // Inserted out of date order, June before April, so that the order seen later can come only
    // from the list's sorting.
    for (const auto& [d, text] : { std::pair { QDate(2024, 6, 2), "REPUBBLICA" },
             std::pair { QDate(2024, 4, 25), "LIBERAZIONE" },
             std::pair { QDate(2024, 12, 8), "IMMACOLATA" } }) {
        Record r(&Schema::lmh());
        r.setValue(QStringLiteral("hdate"), d);
        r.setValue(QStringLiteral("hdesc"), QString::fromLatin1(text));
        QVERIFY(f.db().insert(r));
    }
    QVERIFY(f.table("lmh").requery());
    HolidaysForm form(*f.session);
    form.show();
    auto* list = child<QTableView>(form, "List");
    QCOMPARE(listed(form).first(), QStringLiteral("25-04-2024|LIBERAZIONE"));

    // The description header orders by description and goes to its first row.
    QTest::mouseClick(list->horizontalHeader()->viewport(),
        Qt::LeftButton,
        {},
        QPoint(list->horizontalHeader()->sectionViewportPosition(1) + 10, 5));
    // By description the December holiday comes first, although it is the latest by date, so this
    // order cannot be confused with the initial one.
    QCOMPARE(listed(form),
        (QStringList { QStringLiteral("08-12-2024|IMMACOLATA"),
            QStringLiteral("25-04-2024|LIBERAZIONE"),
            QStringLiteral("02-06-2024|REPUBBLICA") }));
    QCOMPARE(child<QLineEdit>(form, "hdate")->text(), QStringLiteral("08-12-2024"));
    // The focus can be checked only when the window is active; where the platform does not
    // activate it, the check is passed over.
    QVERIFY(list->hasFocus() || !form.isActiveWindow());

    // Declining the question keeps the holiday; confirming deletes it and goes back to the first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    // The answers are used up in order, one for each question: the first click on DeleteEntity is
    // declined, the second confirmed. A holiday without the every-year mark asks just this one
    // question.
    DecisionDialog::setNextAnswers({ Answer::Fail, Answer::Success });
    QTest::mouseClick(child<QPushButton>(form, "DeleteEntity"), Qt::LeftButton);
    QCOMPARE(f.db().count(QStringLiteral("lmh")).value(), qint64(3));
    QCOMPARE(child<QLineEdit>(form, "hdate")->text(), QStringLiteral("08-12-2024")); // back on the first
    // The declined deletion moved the selection back to the first row, so REPUBBLICA at index 2
    // has to be selected again; otherwise the second click would delete IMMACOLATA.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    QTest::mouseClick(child<QPushButton>(form, "DeleteEntity"), Qt::LeftButton);
    // Both clicks must have asked the same question, which also proves that the same holiday was
    // selected each time.
    QCOMPARE(DecisionDialog::askedQuestions(),
        QStringList(2, QStringLiteral("Conferma l'eliminazione di \n02-06-2024 - REPUBBLICA ?")));
    QCOMPARE(f.db().count(QStringLiteral("lmh")).value(), qint64(2));
    QCOMPARE(child<QLineEdit>(form, "hdate")->text(), QStringLiteral("08-12-2024"));

    // The date header orders by date again.
    QTest::mouseClick(list->horizontalHeader()->viewport(),
        Qt::LeftButton,
        {},
        QPoint(list->horizontalHeader()->sectionViewportPosition(0) + 10, 5));
    QCOMPARE(listed(form),
        (QStringList { QStringLiteral("25-04-2024|LIBERAZIONE"), QStringLiteral("08-12-2024|IMMACOLATA") }));
    QCOMPARE(f.session->transactionLevel(), 0);
}

// Checks how ending work treats an addition still open in the form: it is stored if it can be,
// stays open with the reason if it cannot, and is dropped only when abandoned explicitly.
void TestHolidaysForm::endOfWorkStoresTheHolidayTyped()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    HolidaysForm form(*f.session);
    form.show();
    QVERIFY(!f.session->openWork().hasUnsavedWork());
    QTest::mouseClick(child<QPushButton>(form, "AddEntity"), Qt::LeftButton);
    type(child<QLineEdit>(form, "hdate"), QStringLiteral("04102024"));
    type(child<QLineEdit>(form, "hdesc"), QStringLiteral("san francesco"));
    QVERIFY(f.session->openWork().hasUnsavedWork());
    // Stores the addition without a click on Confirm. It also differs from Confirm in what
    // follows: the form returns to looking mode and closes its transaction instead of starting the
    // next addition.
    QVERIFY(EndWork::commitOpenWork(*f.session));
    QCOMPARE(form.mode(), HolidaysForm::Mode::Looking);
    QCOMPARE(f.session->transactionLevel(), 0);
    QCOMPARE(listed(form), QStringList { QStringLiteral("04-10-2024|SAN FRANCESCO") });
    QCOMPARE(child<QPushButton>(form, "AddEntity")->isVisible(), true);

    // An addition left with a date another holiday has stays open, and the end of work says why.
    QTest::mouseClick(child<QPushButton>(form, "AddEntity"), Qt::LeftButton);
    type(child<QLineEdit>(form, "hdate"), QStringLiteral("04102024"));
    auto r = EndWork::commitOpenWork(*f.session);
    // The reason comes back in the result, for the caller to report.
    QCOMPARE(r.message(), QStringLiteral("Codice già presente."));
    QCOMPARE(form.mode(), HolidaysForm::Mode::Adding);
    EndWork::abandonOpenWork(*f.session);
    QCOMPARE(form.mode(), HolidaysForm::Mode::Looking);
    // Only the holiday of the first part is stored; the abandoned duplicate left nothing behind.
    QCOMPARE(f.db().count(QStringLiteral("lmh")).value(), qint64(1));
}

// Follows the every-year mark from the check box to the database, into the holidays generated for
// another year, and through both ways of deleting a marked holiday.
void TestHolidaysForm::everyYearAndNationalHolidays()
{
    ArchiveFixture f;
    QVERIFY(f.open());
    HolidaysForm form(*f.session);
    form.show();
    auto* every = child<QCheckBox>(form, "EveryYear");
    // The check box follows the mode like the text boxes: it can be changed only during an edit
    // and otherwise shows the mark of the current row.
    QVERIFY(!every->isEnabled());
    QTest::mouseClick(child<QPushButton>(form, "AddEntity"), Qt::LeftButton);
    QVERIFY(every->isEnabled() && !every->isChecked());
    type(child<QLineEdit>(form, "hdate"), QStringLiteral("21052026"));
    type(child<QLineEdit>(form, "hdesc"), QStringLiteral("san zeno"));
    every->setChecked(true);
    QTest::mouseClick(child<QPushButton>(form, "Confirm"), Qt::LeftButton);
    QVERIFY(!every->isChecked()); // the next addition starts as a one-off
    QTest::mouseClick(child<QPushButton>(form, "Annul"), Qt::LeftButton);
    QCOMPARE(f.takeMessages(), QStringList());
    QCOMPARE(HolidayYears::everyYearDates(f.db()).value(), QSet<QDate> { QDate(2026, 5, 21) });
    auto* list = child<QTableView>(form, "List");
    QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("Sì"));
    QVERIFY(every->isChecked()); // it mirrors the row shown

    // The national holidays of the year asked for, with the every-year holiday of 2026.
    QTimer::singleShot(0, this, [] {
        // Runs from the dialog's own event loop. The timer has to be started before the button is
        // clicked, because that click does not return until the modal dialog is closed.
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog && dialog->objectName() == QLatin1String("NationalHolidays"));
        dialog->findChild<QSpinBox*>(QStringLiteral("anno"))->setValue(2027);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Confirm")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(form, "NationalHolidays"), Qt::LeftButton);
    QCOMPARE(f.takeMessages(), QStringList { QStringLiteral("Festività nazionali del 2027: 10 aggiunte.") });
    const QStringList rows = listed(form);
    // One holiday of 2026 plus the ten added. SAN ZENO of 21-05-2027 is among those ten, so the
    // every-year holiday is included in the number the message reports.
    QCOMPARE(rows.size(), 11);
    QVERIFY(rows.contains(QStringLiteral("06-01-2027|EPIFANIA")));
    QVERIFY(rows.contains(QStringLiteral("21-05-2027|SAN ZENO")));
    lookAt(form, QStringLiteral("usm_lmh-national"));

    // Deleting the marked holiday asks what becomes of its mark: unless ended, it passes to next year.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
    QCOMPARE(child<QLineEdit>(form, "hdate")->text(), QStringLiteral("21-05-2026"));
    // Forgets earlier questions, so that index 0 is the deletion question of the next click and
    // index 1 the one about the repetition.
    DecisionDialog::clearTestState();
    DecisionDialog::setNextAnswers({ Answer::Success, Answer::Fail });
    QTest::mouseClick(child<QPushButton>(form, "DeleteEntity"), Qt::LeftButton);
    // value(1) gives an empty string if no second question was asked, so the comparison fails
    // instead of reading past the end of the list.
    QCOMPARE(DecisionDialog::askedQuestions().value(1),
        QStringLiteral("La festività del 21-05-2026 torna ogni anno.\nTerminare qui la ripetizione?\n(Altrimenti la "
                       "ripetizione passa al 21-05-2027.)"));
    {
        DecisionDialog question(DecisionDialog::askedQuestions().value(1));
        question.show();
        lookAt(question, QStringLiteral("usm_lmh-every-year-question"));
    }
    // Declining to end the repetition moves the mark: 21-05-2026 is deleted and 21-05-2027,
    // already in the list, now carries it. The set holds one date, so the mark is not left on
    // both.
    QCOMPARE(HolidayYears::everyYearDates(f.db()).value(), QSet<QDate> { QDate(2027, 5, 21) });
    // Ended, it goes for good.
    const int row = int(listed(form).indexOf(QStringLiteral("21-05-2027|SAN ZENO")));
    // indexOf() gives -1 for a missing row, which must be caught before the number is used to
    // address the model.
    QVERIFY(row >= 0);
    QCOMPARE(list->model()->index(row, 2).data().toString(), QStringLiteral("Sì"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
    QCOMPARE(child<QLineEdit>(form, "hdate")->text(), QStringLiteral("21-05-2027"));
    // The same two questions as before, now both answered yes: delete the holiday and end its
    // repetition. No date is marked afterwards.
    DecisionDialog::setNextAnswers({ Answer::Success, Answer::Success });
    QTest::mouseClick(child<QPushButton>(form, "DeleteEntity"), Qt::LeftButton);
    QVERIFY(HolidayYears::everyYearDates(f.db()).value().isEmpty());
    QVERIFY(!listed(form).join(u' ').contains(QStringLiteral("21-05-2027")));
}

QTEST_MAIN(TestHolidaysForm)
#include "tst_holidays_form.moc"
