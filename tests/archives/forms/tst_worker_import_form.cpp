/*
 * Imports workers from CSV files through the employee form and checks both the preview and what is
 * stored. The file choice is answered in advance, and a timer started before the import button is
 * clicked finds the preview, reads it and presses one of its buttons. The click returns only after
 * that, so the values copied out of the preview can be compared on the next line. One test
 * confirms and reads the database; the other cancels a file with an unknown heading.
 */
#include "ArchiveFixture.h"
#include "archives/WorkerLimits.h"
#include "archives/forms/EmployeeForm.h"
#include "archives/forms/WorkerImportDialog.h"
#include "common/forms/FileChoice.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// The QFile is closed when the function returns, so the bytes are on disk before the path is used.
// The content is passed as UTF-8 bytes, hence the escapes: \xC3\xAC is "ì". The directory must
// outlive the import.
QString writeCsv(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("turnisti.csv"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

} // namespace

class TestWorkerImportForm : public QObject
{
    Q_OBJECT

    // Acts on the preview when it shows: keeps a picture of it, then presses `button`.
    void whenPreviewShows(const QString& picture, const QString& button, std::function<void(WorkerImportDialog&)> look)
    {
        auto* poll = new QTimer(this);
        poll->setInterval(50);
        connect(poll, &QTimer::timeout, this, [=] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<WorkerImportDialog*>(w);
                if (!d || !d->isVisible())
                    continue;
                // Stopped before the button is pressed, so a further tick cannot handle the same
                // dialog again. The timer is running its own slot here, so it is deleted later and
                // not directly.
                poll->stop();
                poll->deleteLater();
                d->grab().save(QDir::current().filePath(picture));
                look(*d);
                d->findChild<QPushButton*>(button)->click();
                return;
            }
        });
        poll->start();
    }

private slots:
    void previewThenStore()
    {
        ArchiveFixture f;
        QVERIFY(f.open());
        EmployeeForm form(*f.session);
        form.show();
        QTemporaryDir dir;
        FileChoice::setNextFiles({ writeCsv(dir,
            "Cognome;Nome;Escludi;A Luned\xC3\xAC;B Domenica;dal luned\xC3\xAC;Settimana 2 A Luned\xC3\xAC;"
            "Notti al Mese al massimo;Organizzazioni ammesse\n"
            "Bianchi;Anna;0;Mattino Guardia;;04-01-2027;Notte Guardia;4;B\n"
            "Esposito;Nicol\xC3\xB2;1;;Notte Guardia;;;;\n") });
        // Starting values that the preview cannot produce: if it is never examined, the checks
        // below fail.
        int rows = -1;
        bool enabled = false;
        QStringList first;
        whenPreviewShows(
            QStringLiteral("worker-import-preview.png"), QStringLiteral("Conferma"), [&](WorkerImportDialog& d) {
                auto* table = d.findChild<QTableWidget*>(QStringLiteral("anteprima"));
                rows = table->rowCount();
                // The summary columns start at index 6; only those of the first worker are
                // collected, here the rotation and the limits.
                for (int c = 6; c < table->columnCount(); ++c)
                    first << table->item(0, c)->text();
                enabled = d.findChild<QPushButton*>(QStringLiteral("Conferma"))->isEnabled();
            });
        auto* import = form.findChild<QPushButton*>(QStringLiteral("ImportEntity"));
        QVERIFY(import && import->isVisible());
        form.grab().save(QDir::current().filePath(QStringLiteral("employee-form-import.png")));
        import->click();
        QCOMPARE(rows, 2);
        QCOMPARE(first,
            (QStringList { QStringLiteral("2 settimane dal 04-01-2027"),
                QStringLiteral("al massimo 4 notti; solo Organizzazione B") }));
        QVERIFY(enabled);
        auto workers = f.db().selectAll(Table::employee, QStringLiteral("codice")).value();
        QCOMPARE(workers.size(), 2);
        QCOMPARE(workers.at(1).text(Field::tnome), QStringLiteral("Nicolò"));
        // The second line has an empty "A Lunedì" and "Notte Guardia" under "B Domenica", which is
        // stored in wd107.
        QCOMPARE(workers.at(1).text(QStringLiteral("wd107")).trimmed(), QStringLiteral("Notte Guardia"));
        // Code 1 is Bianchi, the first line of the file: later.at(0) is the second week of the
        // rotation, and its first entry comes from "Settimana 2 A Lunedì".
        QCOMPARE(WeeklyPattern::readRotation(f.db(), 1)->later.at(0)[0].trimmed(), QStringLiteral("Notte Guardia"));
        QCOMPARE(WorkerLimits::read(f.db(), 1)->maxNights, 4);
    }

    void refusedValuesAreShownAndNothingIsStored()
    {
        ArchiveFixture f;
        QVERIFY(f.open());
        EmployeeForm form(*f.session);
        form.show();
        QTemporaryDir dir;
        FileChoice::setNextFiles({ writeCsv(dir,
            "Cognome,Nome,Escludi,Reparto\n"
            "Bianchi,Anna,2,\n") });
        QString refused;
        // Starts as true, so the check for a disabled button passes only if the preview was really
        // seen.
        bool enabled = true;
        whenPreviewShows(
            QStringLiteral("worker-import-refused.png"), QStringLiteral("Annulla"), [&](WorkerImportDialog& d) {
                refused = d.findChild<QPlainTextEdit*>(QStringLiteral("rifiutati"))->toPlainText();
                enabled = d.findChild<QPushButton*>(QStringLiteral("Conferma"))->isEnabled();
            });
        form.findChild<QPushButton*>(QStringLiteral("ImportEntity"))->click();
        // The whole text is compared, so the unknown heading must be the only refusal listed.
        // Columns are counted from 1: "Reparto" is the fourth. This file uses commas where the
        // other test uses semicolons.
        QCOMPARE(refused, QStringLiteral("riga 1, colonna 4: intestazione sconosciuta \"Reparto\"."));
        QVERIFY(!enabled);
        QCOMPARE(f.db().count(Table::employee).value(), 0);
    }
};

QTEST_MAIN(TestWorkerImportForm)
#include "tst_worker_import_form.moc"
