/*
 * Drives the calculator window by button clicks, typed characters and Alt access keys, then reads
 * the outcome from its text boxes, its message popup and the clipboard. clickKeys() turns captions
 * into engine keys and those into buttons, so the tables can be written as what the user presses.
 * clicks() and typing() build a CalcForm directly, while closeCopiesY() goes through
 * Forms::runCalculator() to cover the window's modeless life and the copy made on closing. Numbers
 * are compared as displayed, with four decimals and a comma between thousands, and an empty text
 * stands for a blank box.
 */
#include "shell/Session.h"
#include "utilities/forms/CalcEntry.h"
#include "utilities/forms/CalcForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestCalcForm : public QObject
{
    Q_OBJECT
private slots:
    void clicks_data();
    void clicks();
    void typing_data();
    void typing();
    void closeCopiesY_data();
    void closeCopiesY();
};

namespace {
// A missing box gives "<no Acc>" or the like instead of an empty text, so it cannot pass for a
// blank box.
QString shown(const QWidget& form, const char* box)
{
    auto* edit = form.findChild<QLineEdit*>(QLatin1String(box));
    return edit ? edit->text() : QStringLiteral("<no %1>").arg(QLatin1String(box));
}

// Captions are separated by blanks, so "1 2 +" is three clicks. A failed check leaves only this
// helper: a caller that must not go on has to ask QTest::currentTestFailed().
void clickKeys(CalcForm& form, const QString& sequence)
{
    for (const QString& caption : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::optional<CalcEngine::Key> key = CalcEngine::keyFromCaption(caption);
        QVERIFY2(key, qPrintable(caption));
        QPushButton* b = form.button(*key);
        QVERIFY2(b && b->isVisible(), qPrintable(caption));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// Saves a picture of the window when BRIVO_LOOK_DIR names a folder and does nothing otherwise. The
// result of the save is not checked, so pictures never decide a test.
void look(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace

void TestCalcForm::clicks_data()
{
    QTest::addColumn<QString>("sequence"); // captions of the buttons clicked
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message"); // the message window left open, if any

    const QString none;
    QTest::newRow("12 + 3 = shows Y 15 and a blank X") << "1 2 + 3 =" << none << "15.0000" << none << "=" << none;
    // The label stays at "4" too: the point shows nowhere until a digit follows it.
    QTest::newRow("the decimal point leaves the boxes as they were") << "1 2 3 4 ."
                                                                     << "1,234.0000" << none << none << "4" << none;
    // The equals key first moves 7 from X to Y with no operator pending, and M+ then puts that 7
    // in the memory.
    QTest::newRow("M+ after 7 = fills the memory box") << "7 = M+" << none << "7.0000"
                                                       << "7.0000"
                                                       << "M+" << none;
    // The label stays at the last key accepted, "+/-", since the refused one does not replace it.
    QTest::newRow("a refused SQRT shows its message and keeps the boxes") << "1 +/- SQRT"
                                                                          << "-1.0000" << none << none << "+/-"
                                                                          << "SQRT of negative value is illegal";
    QTest::newRow("a refused factorial shows its message") << "2 . 5 X!"
                                                           << "2.5000" << none << none << "5"
                                                           << "Cannot compute factorial of non-integer";
    QTest::newRow("division by zero shows Errore in Y") << "8 / 0 =" << none << "Errore" << none << "=" << none;
    // AC and C near the end wipe what the function keys left, so the result rests on the last keys
    // alone. They work strictly left to right: 6 - 1 is 5, times 2 is 10, divided by 5 is 2. With
    // the usual precedence the result would be 5.6.
    QTest::newRow("every function key reaches the engine") << "PI Cos Int MR MC 2 Sin 3 Tan 4 Atan 1 ACos 1 0 Log10 5 "
                                                              "Ln 9 SQRT 3 X! 2 1/X X<>Y 0 Rand AC C 6 - 1 * 2 / 5 ="
                                                           << none << "2.0000" << none << "=" << none;
}

void TestCalcForm::clicks()
{
    QFETCH(QString, sequence);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, memory);
    QFETCH(QString, label);
    QFETCH(QString, message);

    CalcForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.objectName(), QStringLiteral("Calculator"));
    QCOMPARE(form.windowTitle(), QStringLiteral("  Calcolatrice"));
    QVERIFY(!form.isModal());

    clickKeys(form, sequence);
    // clickKeys() cannot end this function by itself; going on would add misleading failures about
    // the boxes.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(shown(form, "Acc"), x);
    QCOMPARE(shown(form, "Results"), y);
    QCOMPARE(shown(form, "Memory"), memory);
    QCOMPARE(shown(form, "Operation"), label);

    // The clicks have returned with the message still open, so it does not block the caller. It
    // must be a popup window, as activePopupWidget() finds no ordinary dialog.
    QWidget* popup = QApplication::activePopupWidget();
    if (message.isEmpty()) {
        QVERIFY(!popup);
        look(form, QStringLiteral("calc"));
        return;
    }
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("calcMessage"));
    QVERIFY2(popup->findChild<QWidget*>(QStringLiteral("message")), "message label");
    QCOMPARE(popup->findChild<QWidget*>(QStringLiteral("message"))->property("text").toString(), message);
    look(*popup, QStringLiteral("calc_message"));
    // The pointer turns null when the popup is deleted, so the wait below asks for its destruction
    // and not just for its hiding.
    QPointer<QWidget> guard(popup);
    QTest::keyClick(popup, Qt::Key_Space); // any key closes it
    QTRY_VERIFY(!guard);
    QVERIFY(form.isVisible());
}

void TestCalcForm::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("alt"); // each character typed with Alt: the buttons' access keys
    QTest::addColumn<bool>("enter"); // Enter pressed after the text
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");

    QTest::newRow("typed 12+3= shows Y 15") << "12+3=" << false << false << QString() << "15.0000";
    QTest::newRow("Enter is the equals key") << "12*3" << false << true << QString() << "36.0000";
    QTest::newRow("typed digits and point build X") << "2.5" << false << false << "2.5000" << QString();
    QTest::newRow("the comma of the number pad is the decimal point")
        << "7,25" << false << false << "7.2500" << QString();
    // Left to right again: 9 - 1 is 8, divided by 4 is 2.
    QTest::newRow("typed minus and divide") << "9-1/4=" << false << false << QString() << "2.0000";
    // The x is skipped without ending the number, so 1 and 2 join into 12.
    QTest::newRow("letters are not keys") << "1x2" << false << false << "12.0000" << QString();
    QTest::newRow("Alt with a digit, the point, an operator or = presses that key")
        << "12+3.5=" << true << false << QString() << "15.5000";
    // Alt+A drops only the 8, so the pending 7 + takes the 9 and gives 16. Alt+C then clears that
    // as well, and the 4 starts a new X with Y blank.
    QTest::newRow("Alt+A clears X, Alt+C clears everything") << "7+8a9=c4" << true << false << "4.0000" << QString();
}

void TestCalcForm::typing()
{
    QFETCH(QString, typed);
    QFETCH(bool, alt);
    QFETCH(bool, enter);
    QFETCH(QString, x);
    QFETCH(QString, y);

    CalcForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A button clicked first still leaves typing to the calculator.
    QTest::mouseClick(form.button(CalcEngine::Key::Clear), Qt::LeftButton);
    if (alt) {
        QVERIFY(QTest::qWaitForWindowActive(&form)); // shortcuts reach the active window only
        for (const QChar c : typed) {
            QTest::keyClick(&form, c.toLatin1(), Qt::AltModifier);
            QTest::qWait(150); // an access key animates the button and clicks it a moment later
        }
    } else {
        QTest::keyClicks(&form, typed);
    }
    if (enter)
        QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(shown(form, "Acc"), x);
    QCOMPARE(shown(form, "Results"), y);
}

void TestCalcForm::closeCopiesY_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("clipboard");
    // The text is copied as displayed, thousands comma included: 1234 + 1 gives "1,235.0000".
    QTest::newRow("Chiudi copies the Y shown") << "1 2 3 4 + 1 ="
                                               << "1,235.0000";
    // The 5 is only in X, so Y is still zero. The clipboard is overwritten all the same and loses
    // what it held.
    QTest::newRow("closing with Y zero puts an empty text on the clipboard") << "5"
                                                                             << "";
}

void TestCalcForm::closeCopiesY()
{
    QFETCH(QString, sequence);
    QFETCH(QString, clipboard);

    QTemporaryDir home;
    Session session(home.path());
    // Declared after the session, so the caller and the calculator it owns are destroyed first if
    // a check ends the test early.
    QWidget caller;
    caller.show();
    // A known text beforehand tells an empty copy from no copy at all.
    QGuiApplication::clipboard()->setText(QStringLiteral("prima"));

    Forms::runCalculator(session, &caller);
    QPointer<CalcForm> form = caller.findChild<CalcForm*>(QStringLiteral("Calculator"));
    QVERIFY(form);
    QVERIFY(form->isVisible()); // it outlives the call: modeless
    Forms::runCalculator(session, &caller);
    QCOMPARE(caller.findChildren<CalcForm*>().size(), 1); // a second call brings back the same one

    clickKeys(*form, sequence);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdChiudi")), Qt::LeftButton);
    QTRY_VERIFY(!form); // closed and gone
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

QTEST_MAIN(TestCalcForm)
#include "tst_calcform.moc"
