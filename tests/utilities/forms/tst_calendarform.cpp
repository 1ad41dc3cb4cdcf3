/*
 * Opens the calendar dialog on a fixed day, moves the marked day with its buttons or the keyboard,
 * closes it and checks the date it hands back. look() covers the window itself: title, Italian
 * names, Monday as first day and the four buttons. buttons() runs the table of steps and keeps two
 * dates apart: the day marked in the QCalendarWidget, which follows each step, and dataSelected(),
 * which starts as today and takes the marked day only when the dialog is accepted. The clock must
 * be fixed before the form is built.
 */
#include "common/Clock.h"
#include "utilities/forms/CalendarForm.h"

#include <QCalendarWidget>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TestCalendarForm : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, also after a failed one, so a fixed day
    // does not outlast its row.
    void cleanup() { Clock::setFixed(QDateTime()); }
    void look();
    void buttons_data();
    void buttons();
};

void TestCalendarForm::look()
{
    Clock::setFixed(QDateTime(QDate(2011, 10, 21), QTime(9, 30)));
    CalendarForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.objectName(), QStringLiteral("calendar"));
    QCOMPARE(form.windowTitle(), QStringLiteral(" Calendario"));
    QVERIFY(!(form.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QCalendarWidget* cal = form.calendar();
    QCOMPARE(cal->firstDayOfWeek(), Qt::Monday);
    // The month in the header and the weekday over the first column are Italian.
    auto* month = cal->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    // Lower case on both sides leaves the capital letter of month and day names free.
    QCOMPARE(month->text().toLower(), QStringLiteral("ottobre"));
    QCOMPARE(cal->locale().dayName(cal->firstDayOfWeek(), QLocale::ShortFormat).toLower(), QStringLiteral("lun"));
    for (const char* text : { "Oggi", "Mese Successivo", "Mese Precedente", "Seleziona" }) {
        bool found = false;
        // The ampersand that marks an access key is part of text(), so it is taken out before
        // comparing.
        for (QPushButton* b : form.findChildren<QPushButton*>())
            found = found || b->text().remove(QLatin1Char('&')) == QLatin1String(text);
        QVERIFY2(found, text);
    }
    const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
    if (!dir.isEmpty())
        form.grab().save(QDir(dir).filePath(QStringLiteral("calendar.png")));
}

void TestCalendarForm::buttons_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("steps"); // buttons clicked (object names) or keys typed on the month, blank-separated
    QTest::addColumn<QString>("finish"); // "cmdSeleziona", "Enter" on the month, or "Escape"
    QTest::addColumn<QDate>("selected");

    const QDate oct21(2011, 10, 21);
    QTest::newRow("Seleziona at once takes today") << oct21 << ""
                                                   << "cmdSeleziona" << oct21;
    QTest::newRow("Mese Successivo moves the day a month on") << oct21 << "cmdMeseSuccessivo"
                                                              << "cmdSeleziona" << QDate(2011, 11, 21);
    // October 21 goes to September 21 and then August 21: each click starts from the day marked,
    // not from today.
    QTest::newRow("Mese Precedente twice moves it two months back") << oct21 << "cmdMesePrecedente cmdMesePrecedente"
                                                                    << "cmdSeleziona" << QDate(2011, 8, 21);
    // February 2011 has no 31st, so the day is cut to the 28th instead of running over into March.
    QTest::newRow("Mese Successivo from the 31st of January stops at the end of February")
        << QDate(2011, 1, 31) << "cmdMeseSuccessivo"
        << "cmdSeleziona" << QDate(2011, 2, 28);
    QTest::newRow("Mese Successivo across the year end") << QDate(2011, 12, 5) << "cmdMeseSuccessivo"
                                                         << "cmdSeleziona" << QDate(2012, 1, 5);
    // The marked day goes to November 21, December 21 and, with Right, December 22, before Oggi
    // brings back October 21.
    QTest::newRow("Oggi comes back to today after moving")
        << oct21 << "cmdMeseSuccessivo cmdMeseSuccessivo Right cmdOggi"
        << "cmdSeleziona" << oct21;
    // Right moves from the 21st to the 22nd, and Down adds a week: the 29th.
    QTest::newRow("the arrow keys mark another day") << oct21 << "Right Down"
                                                     << "cmdSeleziona" << QDate(2011, 10, 29);
    QTest::newRow("Enter on the month selects the day marked") << oct21 << "Left"
                                                               << "Enter" << QDate(2011, 10, 20);
    // November 22 is marked when Escape closes the dialog, yet the date handed back is still
    // October 21.
    QTest::newRow("closed without Seleziona the date stays today") << oct21 << "cmdMeseSuccessivo Right"
                                                                   << "Escape" << oct21;
}

void TestCalendarForm::buttons()
{
    QFETCH(QDate, today);
    QFETCH(QString, steps);
    QFETCH(QString, finish);
    QFETCH(QDate, selected);

    Clock::setFixed(QDateTime(today, QTime(9, 30)));
    CalendarForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.dataSelected(), today);
    QCOMPARE(form.calendar()->selectedDate(), today);

    QWidget* view = form.calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    // The keys go to the inner view, which handles the arrows and Enter, and not to the dialog.
    const auto typeOnMonth = [&](Qt::Key key) { QTest::keyClick(view, key); };
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("Right"))
            typeOnMonth(Qt::Key_Right);
        else if (step == QLatin1String("Left"))
            typeOnMonth(Qt::Key_Left);
        else if (step == QLatin1String("Down"))
            typeOnMonth(Qt::Key_Down);
        else {
            // A step that is not one of the three arrow names is taken as a button's object name,
            // so a misspelt step fails here.
            auto* b = form.findChild<QPushButton*>(step);
            QVERIFY2(b, qPrintable(step));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // The day marked is always on the month shown.
        QCOMPARE(form.calendar()->monthShown(), form.calendar()->selectedDate().month());
    }

    if (finish == QLatin1String("Escape")) {
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    } else {
        if (finish == QLatin1String("Enter"))
            typeOnMonth(Qt::Key_Return);
        else
            QTest::mouseClick(form.findChild<QPushButton*>(finish), Qt::LeftButton);
        // The click or key is handled before the call returns, so the result can be read at once,
        // with no wait.
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    QVERIFY(!form.isVisible());
    // Read after the dialog has closed: the form object keeps the date until it is destroyed.
    QCOMPARE(form.dataSelected(), selected);
}

QTEST_MAIN(TestCalendarForm)
#include "tst_calendarform.moc"
