/*
 * Runs the import of a legacy site from start to end on a SQLite base and checks the report text,
 * the rows left behind and who may start it. One site folder, one base and one session are made at
 * the start and shared by the test functions, which Qt Test runs in the order they are declared:
 * the first fills the base and the second counts on finding it filled. Folders and answers are
 * queued before runLegacyImport() is called, and a timer reads and closes the report from inside
 * that call.
 */
#include "common/LegacyFixture.h"
#include "common/TestInfoBase.h"
#include "common/TestSession.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/Messages.h"
#include "shell/Session.h"
#include "common/forms/FolderChoice.h"
#include "shell/forms/LegacyImportForm.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestLegacyImportForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_site;
    std::unique_ptr<TestInfoBase> m_ib;
    std::unique_ptr<Session> m_session;
    QString m_report;

    // Reads the report when it shows, keeps a picture of it, and closes it with its button.
    void closeReportWhenShown(const QString& picture)
    {
        // The tests read m_report as soon as runLegacyImport() returns, so the report must be
        // caught while that call still runs. The timer fires in the event loop the dialog keeps
        // going, which is why it is started before the import.
        auto* poll = new QTimer(this);
        poll->setInterval(50);
        connect(poll, &QTimer::timeout, this, [this, poll, picture] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<LegacyReportDialog*>(w);
                if (!d || !d->isVisible())
                    continue;
                // Stopped before the click so that no later tick meets the dialog again. The timer
                // is inside its own timeout here, hence deleteLater() and not delete.
                poll->stop();
                poll->deleteLater();
                m_report = d->text();
                d->grab().save(picture);
                d->findChild<QPushButton*>(QStringLiteral("esci"))->click();
                return;
            }
        });
        poll->start();
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(LegacyFixture::makeSite(m_site.path(), &why), qPrintable(why));
        m_ib = TestInfoBase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_ib, qPrintable(why));
        m_session = TestSession::open(*m_ib, &why);
        QVERIFY2(m_session, qPrintable(why));
        m_session->gs_username = QStringLiteral("AMMINISTRATORE");
    }

    void importsAndShowsTheReport()
    {
        FolderChoice::setNextFolders({ m_site.path() });
        closeReportWhenShown(QDir::current().filePath(QStringLiteral("legacy-report.png")));
        QWidget parent;
        Forms::runLegacyImport(*m_session, &parent);
        // Three rows read with one of them deleted leave the two that are counted in monthcrd
        // below.
        QVERIFY2(m_report.contains(QStringLiteral("monthcrd: 3 letti, 3 importati (1 cancellati), 0 rifiutati")),
            qPrintable(m_report));
        QVERIFY(m_report.endsWith(QStringLiteral("Importazione completata.")));
        auto db = m_ib->connect(QStringLiteral("check"));
        QCOMPARE(db->count(Table::monthcrd).value(), 2);
        QCOMPARE(db->count(Table::employee).value(), 2);
    }

    // A base with data already is replaced only when the question is answered yes.
    void aFilledBaseAsksFirst()
    {
        DecisionDialog::clearTestState();
        DecisionDialog::setNextAnswers({ Answer::Fail });
        FolderChoice::setNextFolders({ m_site.path() });
        // The text of the first import is still here and would make the check after the refusal
        // fail.
        m_report.clear();
        QWidget parent;
        Forms::runLegacyImport(*m_session, &parent);
        QCOMPARE(DecisionDialog::askedQuestions().size(), 1);
        QVERIFY(DecisionDialog::askedQuestions().first().startsWith(
            QStringLiteral("La base di informazioni contiene già")));
        QVERIFY(m_report.isEmpty());
        auto db = m_ib->connect(QStringLiteral("check2"));
        QCOMPARE(db->count(Table::monthcrd).value(), 2);

        DecisionDialog::setNextAnswers({ Answer::Success });
        FolderChoice::setNextFolders({ m_site.path() });
        closeReportWhenShown(QDir::current().filePath(QStringLiteral("legacy-report-2.png")));
        Forms::runLegacyImport(*m_session, &parent);
        QVERIFY2(m_report.endsWith(QStringLiteral("Importazione completata.")), qPrintable(m_report));
        // Still 2 and not 4: the second import replaces the rows of the first.
        QCOMPARE(db->count(Table::monthcrd).value(), 2);
        QCOMPARE(db->count(Table::employee).value(), 2);
    }

    void onlyTheAdministrator()
    {
        QVector<Messages::Shown> shown;
        Messages::setRecorder([&](const Messages::Shown& s) { shown << s; });
        m_session->gs_username = QStringLiteral("ROSSI");
        QWidget parent;
        Forms::runLegacyImport(*m_session, &parent);
        m_session->gs_username = QStringLiteral("AMMINISTRATORE");
        // The recorder holds a reference to the local vector, so it is taken away before the
        // function ends.
        Messages::setRecorder({});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(
            shown.first().lines, QStringList { QStringLiteral("Operazione riservata all'utente AMMINISTRATORE.") });
    }
};

QTEST_MAIN(TestLegacyImportForm)
#include "tst_legacy_import_form.moc"
