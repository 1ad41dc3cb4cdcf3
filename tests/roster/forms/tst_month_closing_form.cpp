/*
 * Drives the roster form through the close of September 2019 and checks what the user is left
 * with: a sign, fewer commands and a window of stored versions. The second station is played by
 * another Database opened on the same folder, m_home, so its changes reach the form through the
 * base and not through the form's own objects. Dialogs are prepared before the click that raises
 * them, with DecisionDialog::setNextAnswers or whenModal, because the click returns after the
 * dialog has ended. Messages gather in m_shown, which is cleared before a step whose messages are
 * counted.
 */
#include "common/forms/CardWindow.h"

#include "archives/forms/GlobalOptionsForm.h"
#include "common/Clock.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"
#include "infobase/Database.h"
#include "infobase/Location.h"
#include "reports/ClosingPrints.h"
#include "roster/CardVersions.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/WorkcardForm.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The close of a month on the roster form: the sign, the commands a closed card keeps, an edit begun
// before another station closed it, and the versions window.
class TestMonthClosingForm : public CardWindowTest
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareCardTests(); }
    void init() { openDemoWindow(); }
    void cleanup() { closeWindow(); }
    void anEditBegunBeforeAnotherStationClosedTheMonthIsRefusedAndKept();
    void closingFromTheFormLeavesTheCardReadOnlyWithItsVersions();

private:
    // isVisibleTo asks whether the button would show if the form did, so the answer does not
    // depend on the window being on screen.
    bool visible(const char* name) const { return button(name)->isVisibleTo(form()); }
    QLabel* sign() const { return form()->findChild<QLabel*>(u"MonthClosed"_s); }
    // Days count from 1 and model rows from 0, so day 3 is read from row 2. The column is the
    // model's: what setCell writes in column 1 is read back here as DayModel::MorningGuard.
    QString cell(char page, int day, int column) const
    {
        return form()->grid(page)->dayModel()->index(day - 1, column).data().toString();
    }
    void shoot(QWidget* w, const QString& name)
    {
        // Written only where BRIVO_LOOK_DIR names a folder, to be looked at.
        const QString dir = qEnvironmentVariable("BRIVO_LOOK_DIR");
        // An unset variable and an empty one both end here, so an ordinary run writes no picture.
        if (dir.isEmpty())
            return;
        // The folder has to exist first, since saving a picture does not create it.
        QDir().mkpath(dir);
        QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    }
};

// The order is the point: the edit begins while the month is open, the other connection closes it,
// and then the confirm is pressed. The refusal must leave both the typed cell and the editing
// mode, so that leaving the edit stays the user's own step.
void TestMonthClosingForm::anEditBegunBeforeAnotherStationClosedTheMonthIsRefusedAndKept()
{
    WorkcardForm* f = form();
    QVERIFY(!sign()->isVisibleTo(f));
    button("ModifyEntity")->click();
    QVERIFY(f->card().setCell('A', 3, 1, u"ROSSI Mario"_s));
    auto other = Database::openInfoBase(Location::fromIbpath(QString(), m_home->path()).value());
    QVERIFY(other);
    QVERIFY(ClosingPrints::closeMonth(*other.value(), 2019, 9, u"AMMINISTRATORE"_s, u"Stazione 2"_s, Clock::now()));

    // Cleared here so that the count below is of the confirm's messages alone.
    m_shown.clear();
    button("PreviousEntity")->click(); // Alt+C, the confirm
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines, QStringList { CardVersions::kClosed });
    QCOMPARE(f->card().mode(), Workcard::Mode::Editing);
    QCOMPARE(cell('A', 3, DayModel::MorningGuard), u"ROSSI Mario"_s);
    // The sign is already up while the card is still in editing mode.
    QVERIFY(sign()->isVisibleTo(f));

    // The refused cell is still a change, so the annul is given its answer in advance.
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("NextEntity")->click(); // Alt+A, the annul
    QCOMPARE(f->card().mode(), Workcard::Mode::Looking);
    QVERIFY(sign()->isVisibleTo(f));
    // Commands that would change the card go away; those that read, print or check it stay.
    for (const char* gone : { "ModifyEntity", "MakeTurn", "KillEntity", "CloseMonth" })
        QVERIFY2(!visible(gone), gone);
    for (const char* kept : { "PrintEntity", "ShowHistory", "ShowVersions", "VerifyCard" })
        QVERIFY2(visible(kept), kept);
}

// Closes the month twice with a reopening between, so that version 2 has a version 1 to differ
// from. The same second connection later reads the archived version, to compare it with what the
// window saved.
void TestMonthClosingForm::closingFromTheFormLeavesTheCardReadOnlyWithItsVersions()
{
    WorkcardForm* f = form();
    m_window->resize(1366, 768);
    QVERIFY(visible("CloseMonth"));
    QCOMPARE(button("CloseMonth")->toolTip(), u"Chiudi Mese"_s);
    DecisionDialog::setNextAnswers({ Answer::Fail });
    button("CloseMonth")->click();
    QVERIFY(!sign()->isVisibleTo(f)); // declined: nothing closed
    DecisionDialog::setNextAnswers({ Answer::Success });
    m_shown.clear();
    button("CloseMonth")->click();
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown.first().lines, QStringList { u"Mese 09 - 2019 chiuso: versione 1."_s });
    QVERIFY(sign()->isVisibleTo(f));
    QCOMPARE(sign()->text(), u"Mese chiuso"_s);
    QVERIFY(!visible("ModifyEntity"));
    // Lets pending layout and painting run before the window is grabbed.
    QApplication::processEvents();
    shoot(m_window.get(), u"mese-chiuso.png"_s);

    // A check that fails inside the handler leaves the handler alone, not the test. The flag is
    // set after the checks, so it stays false if one fails or if no dialog opens.
    bool listed = false;
    whenModal(u"versioni"_s, [&](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>(u"elenco"_s);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), u"1"_s);
        QCOMPARE(table->item(0, 1)->text(), u"AMMINISTRATORE"_s);
        QCOMPARE(table->item(0, 4)->text(), u"Chiusa"_s);
        shoot(w, u"versioni.png"_s);
        listed = true;
        // Ends the dialog, without which the click on ShowVersions would not return.
        qobject_cast<QDialog*>(w)->reject();
    });
    button("ShowVersions")->click();
    QVERIFY(listed);

    // Reopened elsewhere, changed here and closed again: the window shows what changed.
    auto other = Database::openInfoBase(Location::fromIbpath(QString(), m_home->path()).value());
    QVERIFY(other);
    QVERIFY(CardVersions::reopen(
        *other.value(), 2019, 9, u"Cambio del 3"_s, u"AMMINISTRATORE"_s, u"Stazione 2"_s, Clock::now()));
    // The reopening was made through the other connection; the form takes it up with this refresh.
    f->refresh();
    QVERIFY(!sign()->isVisibleTo(f));
    button("ModifyEntity")->click();
    QVERIFY(f->card().setCell('A', 3, 1, u"GRECO Davide"_s));
    button("PreviousEntity")->click();
    QCOMPARE(f->card().mode(), Workcard::Mode::Looking);
    DecisionDialog::setNextAnswers({ Answer::Success });
    button("CloseMonth")->click();
    listed = false;
    whenModal(u"versioni"_s, [&](QWidget* w) {
        QCOMPARE(w->findChild<QTableWidget*>(u"elenco"_s)->rowCount(), 2);
        auto* changes = w->findChild<QTableWidget*>(u"differenze"_s);
        // One slot was changed between the two closes, so one row is expected, with the value of
        // version 1 before that of version 2.
        QCOMPARE(changes->rowCount(), 1);
        QCOMPARE(changes->item(0, 0)->text(), u"03-09-2019"_s);
        QCOMPARE(changes->item(0, 2)->text(), u"Mattino Guardia"_s);
        QCOMPARE(changes->item(0, 3)->text(), u"ROSSI Mario"_s);
        QCOMPARE(changes->item(0, 4)->text(), u"GRECO Davide"_s);
        shoot(w, u"versioni-differenze.png"_s);
        // The chosen version's hours, written out as archived.
        const QString saved = QDir(m_home->path()).filePath(u"ore.pdf"_s);
        // The file choice is answered before the button that asks for it.
        FileChoice::setNextFiles({ saved });
        w->findChild<QPushButton*>(u"SaveHours"_s)->click();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto version = CardVersions::read(*other.value(), 2019, 9, 2);
        QVERIFY(version);
        // Byte for byte: the file on disk must equal the one derived from version 2 as read from
        // the base.
        QCOMPARE(file.readAll(), CardVersions::file(version.value(), CardVersions::File::Hours).value());
        listed = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    button("ShowVersions")->click();
    QVERIFY(listed);

    GlobalOptionsForm options(*m_session);
    auto* closing = options.findChild<QComboBox*>(u"chiusura"_s);
    QVERIFY(closing);
    QCOMPARE(closing->currentText(), u"Solo AMMINISTRATORE"_s);
    shoot(&options, u"opzioni-globali.png"_s);
    QVERIFY(closing->isEnabled());
    // Another user with the right to modify the options never says who closes the months.
    m_session->gs_username = u"OPERATORE"_s;
    // Built after the user name has changed; the first form, built before, had the choice enabled.
    GlobalOptionsForm theirs(*m_session);
    QVERIFY(!theirs.findChild<QComboBox*>(u"chiusura"_s)->isEnabled());
}

// The class with Q_OBJECT is defined in a .cpp, so moc's output is included after it.
QTEST_MAIN(TestMonthClosingForm)
#include "tst_month_closing_form.moc"
