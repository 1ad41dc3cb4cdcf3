/*
 * Drives the roster form inside a real main window on a freshly made demo, with the clock held at
 * a set time. Before each test init builds the home folder, session, window and key filter, and
 * cleanup takes them down in reverse order, so no edit carries over. The tests edit cells through
 * the DayModel of a grid, store them with the form's buttons, then check the history dialog or the
 * copied card. Messages are caught by a recorder into m_shown, and an empty list there is how a
 * test knows that a step raised no message.
 */
#include "access/UserAccounts.h"
#include "common/Clock.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/CardHistory.h"
#include "roster/forms/HistoryDialog.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Resources.h"
#include "shell/Session.h"
#include "shell/Setup.h"
#include "shell/forms/Menus.h"
#include "shell/forms/KeyFilter.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Runs `step` on the modal window named `name` once it is up (the test is inside its exec()).
void whenModal(const QString& name, std::function<void(QWidget*)> step)
{
    // Looks again every 20 ms until the window is there, with no limit of its own. It must be
    // called before the key or click that opens the dialog, because that call returns only when
    // the dialog closes. The name and the step are copied into the timer, as this function has
    // returned by the time it fires.
    QTimer::singleShot(20, qApp, [name, step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) {
            whenModal(name, step);
            return;
        }
        step(w);
    });
}
} // namespace

// The roster form's history view, on the demo's card of September 2019.
class TestCardToolsForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theHistoryKeyShowsWhoChangedWhat();
    void theHistoryFiltersByDayAndWorker();
    void aNewCardCopiesThePreviousMonth();

private:
    // Asked anew on each call, since storing a new card replaces the form; a pointer kept from
    // before may be dangling. The cast gives null when the window's manager is not a WorkcardForm.
    WorkcardForm* form() const { return qobject_cast<WorkcardForm*>(m_window->manager()); }
    QPushButton* button(const char* name) const { return form()->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Declared in the order they depend on each other: the window and the key filter refer to the
    // session, which works in the home folder. Members are destroyed from the last to the first,
    // so the folder goes last even without cleanup.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<KeyFilter> m_keys;
    QList<Messages::Shown> m_shown;
};

void TestCardToolsForm::initTestCase()
{
    initBrivoResources();
    // Set before any window is made, so that texts formatted with the default locale do not follow
    // the machine's settings.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    Messages::setRecorder([this](const Messages::Shown& s) { m_shown << s; });
}

void TestCardToolsForm::init()
{
    // Fixed before the demo is created, so its card of September 2019 and the creation entries in
    // its history precede the changes made by the tests.
    Clock::setFixed(QDateTime(QDate(2019, 9, 7), QTime(9, 0)));
    m_home = std::make_unique<QTemporaryDir>();
    auto demo = Setup::createDemo(m_home->path());
    QVERIFY2(demo, qPrintable(demo.message()));
    m_session = std::make_unique<Session>(m_home->path());
    QVERIFY(m_session->openStation());
    QVERIFY(m_session->openInfoBase());
    QVERIFY(m_session->openAllTables());
    // The user name under which changes are recorded; the history test expects it back as
    // AMMINISTRATORE.
    m_session->gs_username = UserAccounts::kAdministrator;
    m_window = std::make_unique<MainWindow>(*m_session);
    // The factory and the menu builder must be in place before startMainLoop, after which form()
    // is expected to find the roster form.
    m_window->setManagerFactory(Forms::createWorkcard);
    m_window->setMenuBuilder(Forms::DBMCT);
    m_keys = std::make_unique<KeyFilter>(*m_session);
    m_keys->setMainWindow(m_window.get());
    // Installed on the application, the filter sees a key before the widget it is sent to.
    qApp->installEventFilter(m_keys.get());
    m_window->resize(1366, 768);
    m_window->show();
    m_window->startMainLoop();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(form());
    // Messages and queued answers from the start-up are dropped, so the tests see only their own.
    m_shown.clear();
    DecisionDialog::clearTestState();
}

void TestCardToolsForm::cleanup()
{
    // A QVERIFY that fails in init returns early and may leave the filter or the window unmade,
    // hence the null checks. The filter is taken off first so that events sent while the window
    // closes do not reach it.
    if (m_keys)
        qApp->removeEventFilter(m_keys.get());
    m_keys.reset();
    if (m_window)
        m_window->allowClose();
    m_window.reset();
    m_session.reset();
    m_home.reset();
    Clock::setFixed({});
}

void TestCardToolsForm::theHistoryKeyShowsWhoChangedWhat()
{
    WorkcardForm* f = form();
    button("ModifyEntity")->click();
    DayModel* model = f->grid('B')->dayModel();
    const QString before = f->card().days('B').text(5, 3).trimmed();
    // The new name is picked to differ from the present one, whatever the demo put there, because
    // setting the same text would leave no change to find.
    const QString after
        = before == QLatin1String("GRECO Davide") ? QStringLiteral("RICCI Paolo") : QStringLiteral("GRECO Davide");
    // Model rows count from 0 and days from 1, so row 4 is 5 September, the cell read above as
    // text(5, 3).
    QVERIFY(model->setData(model->index(4, DayModel::NightGuard), after));
    QVERIFY(f->card().setNote(QStringLiteral("prima riga\nseconda riga")));
    // The clock moves on before the card is stored, so the new entries carry 8 September 10:15 and
    // not the time of the demo.
    Clock::setFixed(QDateTime(QDate(2019, 9, 8), QTime(10, 15)));
    button("PreviousEntity")->click();
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(f->card().mode(), Workcard::Mode::Looking);

    QCOMPARE(button("ShowHistory")->text().remove(QLatin1Char('&')), QStringLiteral("Alt+O"));
    QStringList headings, last, note;
    QString noteTip;
    int rows = 0;
    // The texts are copied out while the dialog is open, because its table may be gone once it
    // closes. The history runs from old to new: the cell change is the last row but one and the
    // note the last. Escape then ends the dialog, which lets the key press below return.
    whenModal(QStringLiteral("storia"), [&](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>(QStringLiteral("righe"));
        rows = table->rowCount();
        for (int c = 0; c < table->columnCount(); ++c) {
            headings << table->horizontalHeaderItem(c)->text();
            last << table->item(rows - 2, c)->text();
            note << table->item(rows - 1, c)->text();
        }
        noteTip = table->item(rows - 1, 8)->toolTip();
        // With BRIVO_LOOK_DIR set, a picture of the window is saved there for looking at; the
        // checks do not depend on it.
        if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty())
            w->grab().save(QStringLiteral("%1/storia.png").arg(dir));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(f, Qt::Key_O, Qt::AltModifier);
    // rows stays 0 until the step has run, so this also shows that the shortcut opened the dialog.
    QTRY_VERIFY(rows > 1); // the demo's creation, then this change
    QCOMPARE(headings,
        (QStringList { QStringLiteral("Data e ora"),
            QStringLiteral("Utente"),
            QStringLiteral("Stazione"),
            QStringLiteral("Evento"),
            QStringLiteral("Organizzazione"),
            QStringLiteral("Giorno"),
            QStringLiteral("Cella"),
            QStringLiteral("Prima"),
            QStringLiteral("Dopo") }));
    QCOMPARE(last.at(0), QStringLiteral("08-09-2019 10:15:00 AM"));
    QCOMPARE(last.at(1), QStringLiteral("AMMINISTRATORE"));
    QCOMPARE(last.at(2), m_session->stationName());
    QCOMPARE(last.mid(3),
        (QStringList { QStringLiteral("Modifica"),
            QStringLiteral("Poliambulatorio Santa Chiara"),
            QStringLiteral("05-09-2019"),
            QStringLiteral("Notte Guardia"),
            before,
            after }));
    // The card note changed too, on one row of its own.
    QCOMPARE(note.mid(3),
        (QStringList { QStringLiteral("Modifica"),
            QString(),
            QString(),
            QStringLiteral("Nota della scheda"),
            QString(),
            QStringLiteral("prima riga / seconda riga") }));
    QCOMPARE(noteTip, QStringLiteral("prima riga\nseconda riga"));
}

void TestCardToolsForm::theHistoryFiltersByDayAndWorker()
{
    WorkcardForm* f = form();
    button("ModifyEntity")->click();
    DayModel* model = f->grid('A')->dayModel();
    const QString before = f->card().days('A').text(5, 1).trimmed();
    const QString after
        = before == QLatin1String("GRECO Davide") ? QStringLiteral("RICCI Paolo") : QStringLiteral("GRECO Davide");
    QVERIFY(model->setData(model->index(4, DayModel::MorningGuard), after));
    // Row 11 is 12 September. Two days with the same new name let the day filter and the worker
    // filter give different results.
    QVERIFY(model->setData(model->index(11, DayModel::NightGuard), after));
    button("PreviousEntity")->click();
    QCOMPARE(f->card().mode(), Workcard::Mode::Looking);

    auto entries = CardHistory::read(*m_session->infoBase(), 2019, 9);
    QVERIFY(entries);
    // Built directly from the stored entries and shown without exec, so the test can work its
    // controls one after the other.
    HistoryDialog dialog(entries.value(), 2019, 9, QStringLiteral("A"), QStringLiteral("B"));
    dialog.show();
    QTableWidget* table = dialog.table();
    const auto shown = [&] {
        QStringList rows;
        // Filters hide rows and do not remove them, so rowCount stays the same and the hidden ones
        // must be skipped. The text joins event, day and new value.
        for (int r = 0; r < table->rowCount(); ++r)
            if (!table->isRowHidden(r))
                rows << table->item(r, 3)->text() + u' ' + table->item(r, 5)->text() + u' ' + table->item(r, 8)->text();
        return rows;
    };
    // The demo's card was created with a row per filled cell: hidden until asked for.
    QCOMPARE(shown(), (QStringList { u"Modifica 05-09-2019 "_s + after, u"Modifica 12-09-2019 "_s + after }));
    if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty())
        dialog.grab().save(QStringLiteral("%1/storia-filtri.png").arg(dir));
    auto* day = dialog.findChild<QComboBox*>(QStringLiteral("giorno"));
    // Entries are found by their data, the day number, and not by position in the list.
    day->setCurrentIndex(day->findData(12));
    QCOMPARE(shown(), QStringList { u"Modifica 12-09-2019 "_s + after });
    dialog.findChild<QCheckBox*>(QStringLiteral("creazione"))->setChecked(true);
    const QStringList dayTwelve = shown();
    // With the creation rows allowed, 12 September shows the change and at least one row from the
    // making of the card.
    QVERIFY(dayTwelve.size() > 1);
    for (const QString& row : dayTwelve)
        QVERIFY2(row.contains(QLatin1String(" 12-09-2019 ")), qPrintable(row));
    // One worker: the rows that named him before or after, on every day.
    day->setCurrentIndex(0);
    auto* worker = dialog.findChild<QComboBox*>(QStringLiteral("turnista"));
    // Above 0 excludes both a missing name, -1, and the first entry, which selects no single
    // worker.
    QVERIFY(worker->findData(before) > 0);
    worker->setCurrentIndex(worker->findData(before));
    dialog.findChild<QCheckBox*>(QStringLiteral("creazione"))->setChecked(false);
    QCOMPARE(shown(), QStringList { u"Modifica 05-09-2019 "_s + after });
    // The total counts every entry read, creation rows included, although a single row is visible.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("mostrate"))->text(),
        u"Righe mostrate: 1 di %1"_s.arg(entries->size()));
}

void TestCardToolsForm::aNewCardCopiesThePreviousMonth()
{
    // Watched, not compared by address: the reopened form may be made where the closed one was.
    QPointer<WorkcardForm> f = form();
    const QString tuesday = f->card().days('A').text(3, 1).trimmed(); // 3 September 2019
    const QString sunday = f->card().days('B').text(29, 3).trimmed(); // 29 September 2019
    // Both cells must be filled: an empty text copied into a blank October would pass the
    // comparisons below without any copy.
    QVERIFY(!tuesday.isEmpty() && !sunday.isEmpty());
    QVERIFY(!button("CopyPrevious")->isVisibleTo(f)); // a command of a new card only

    // Queued before the click, because moving on to a month without a card asks this question at
    // once.
    DecisionDialog::setNextAnswers({ Answer::Fail }); // no generation: a blank October
    button("NextMonthEntity")->click();
    QCOMPARE(f->card().mode(), Workcard::Mode::Adding);
    QCOMPARE(f->card().month(), 10);
    QVERIFY(button("CopyPrevious")->isVisibleTo(f));
    QCOMPARE(button("CopyPrevious")->toolTip(), QStringLiteral("Copia da Mese Precedente"));
    QCOMPARE(button("CopyPrevious")->text().remove(QLatin1Char('&')), QStringLiteral("Alt+D"));
    DayModel* a = f->grid('A')->dayModel();
    DayModel* b = f->grid('B')->dayModel();
    QCOMPARE(a->index(0, DayModel::MorningGuard).data().toString(), QString());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QVERIFY(m_shown.isEmpty());
    // Tuesday 1 October takes Tuesday 3 September; Sunday 27 October takes Sunday 29 September.
    QCOMPARE(a->index(0, DayModel::MorningGuard).data().toString(), tuesday);
    QCOMPARE(b->index(26, DayModel::NightGuard).data().toString(), sunday);
    if (const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR"); !dir.isEmpty())
        m_window->grab().save(QStringLiteral("%1/ucm_workcard_copy.png").arg(dir));

    // One step to take back, then stored as any new card.
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(a->index(0, DayModel::MorningGuard).data().toString(), QString());
    QTest::keyClick(f, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(a->index(0, DayModel::MorningGuard).data().toString(), tuesday);
    button("PreviousEntity")->click();
    QVERIFY(m_shown.isEmpty());
    // Storing closes the form and opens another a little later, hence the wait. The QPointer turns
    // null when the old form is destroyed, and only then is form() asked for the new one.
    QTRY_VERIFY(!f && form() && form()->card().month() == 10);
    // Read from the card of the reopened form, so the copied name has outlived the form it was
    // entered in.
    QCOMPARE(form()->card().days('A').text(1, 1).trimmed(), tuesday);
}

// These tests show widgets, so they need the main that creates a QApplication.
QTEST_MAIN(TestCardToolsForm)
#include "tst_cardtoolsform.moc"
