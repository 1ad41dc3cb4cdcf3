/*
 * Sends a finished report to the preview or to a printer. Both ways share one printer set up from
 * the report, and both ask OutputTarget about the output file before painting. A recorder, when
 * set, takes the report before any dialog opens. Painting failures are logged and shown, and end
 * in false.
 */
#include "reports/forms/ReportOutput.h"
#include "common/FileNames.h"
#include "common/forms/FileChoice.h"

#include "common/Log.h"
#include "common/OutputTarget.h"

#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "reports/ReportPainter.h"

#include <QApplication>
#include <QDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QDir>
#include <QPrinter>

namespace {
ReportOutput::Recorder& recorder()
{
    // One recorder for the whole program, created at first use. Empty means the dialogs are used.
    static ReportOutput::Recorder r;
    return r;
}

// Only shows the message; callers log painting failures themselves first.
void failed(QWidget* parent, const QString& why)
{
    Messages::show(parent,
        Messages::Icon::Exclamation,
        QStringLiteral("Messaggio per l'Utente"),
        { QStringLiteral("La stampa non è riuscita."), why });
}
} // namespace

namespace {
// Changes the current folder for as long as the object lives and puts the old one back on every
// way out. The folder belongs to the whole process, so relative paths used meanwhile start from
// the new one. Not copyable, so that it is restored once.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString& folder)
        : m_before(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_before); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_before;
};
} // namespace

namespace ReportOutput {

// An empty function brings the dialogs back.
void setRecorder(Recorder r) { recorder() = std::move(r); }

bool show(const Report& report, Target target, QWidget* parent, const QString& vrelease)
{
    // Qt's printer dialog proposes its "print to file" under the document's name in the current
    // folder, which is the program's own: it proposes the month's name in the user's documents.
    const CurrentFolder documents(FileChoice::startFolder());
    if (recorder()) {
        recorder()(report, target);
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Set before either dialog is built, so both start from the report's own page.
    printer.setPageLayout(ReportPainter::pageLayout(report));
    printer.setDocName(report.fileStem.isEmpty() ? FileNames::safe(report.title) : report.fileStem);
    if (target == Target::Preview) {
        QPrintPreviewDialog preview(&printer, parent);
        preview.setObjectName(QStringLiteral("ReportPreview"));
        preview.setWindowTitle(QStringLiteral("Anteprima Stampa - %1").arg(report.title));
        preview.setWindowFlag(Qt::WindowStaysOnTopHint);
        QString error;
        // Qt asks for painting inside exec, possibly several times, and the slot cannot return a
        // result. The error is therefore kept in a local, which is still alive because exec
        // blocks, and is told after the preview closes.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
            // Printed to a file from the preview's own print dialog: never over the base.
            if (const QString why = OutputTarget::refusal(p->outputFileName()); !why.isEmpty()) {
                error = why;
                return;
            }
            if (auto r = ReportPainter::paint(report, *p); !r) {
                logFailure(r.error(), lcForms());
                error = r.message();
            }
        });
        preview.resize(1000, 760);
        preview.exec();
        if (!error.isEmpty()) {
            failed(parent, error);
            return false;
        }
        // Closing the preview without printing also counts as success.
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Stampa - %1").arg(report.title));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A name is set when the user prints to a file. It has to be checked before painting, which
    // would start writing that file.
    if (const QString why = OutputTarget::refusal(printer.outputFileName()); !why.isEmpty()) {
        failed(parent, why);
        return false;
    }
    // Kept outside the block, so the progress window is closed before a failure is shown.
    Result<int> painted = 0;
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), vrelease, parent);
        painted = ReportPainter::paint(report, printer);
    }
    if (!painted) {
        logFailure(painted.error(), lcForms());
        failed(parent, painted.message());
        return false;
    }
    return true;
}

} // namespace ReportOutput
