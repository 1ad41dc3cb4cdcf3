/*
 * Prints the list of workers from a small window that has a heading and the output buttons but
 * shows no data itself. Each press of a button goes through run(), which has report() read the
 * registry again and then hands the result to ReportOutput. Nothing is kept between two runs, so a
 * change in the registry appears in the next output.
 */
#include "reports/forms/WorkerListForm.h"

#include "common/Clock.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/PrintFormParts.h"
#include "shell/Session.h"

#include <QLabel>
#include <QVBoxLayout>

WorkerListForm::WorkerListForm(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    PrintFormParts::dress(this, QStringLiteral("p02_turnisti"), QStringLiteral("Stampa TURNISTI"));
    auto* heading = new QLabel(QStringLiteral("Elenco TURNISTI"), this);
    heading->setObjectName(QStringLiteral("Heading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    auto* order = new QLabel(QStringLiteral("ordinati per Cognome e Nome"), this);
    order->setObjectName(QStringLiteral("Order"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(order);
    layout->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 004.20111010")));
    // The buttons pass on the chosen target, so preview and print share the one path through
    // run().
    layout->addLayout(PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); }));
    setMinimumWidth(380);
}

Result<Report> WorkerListForm::report() const
{
    // Has to come before the read below, which dereferences the pointer.
    if (!m_session.infoBase())
        return makeError(ErrorKind::NotFound, QStringLiteral("La base di informazioni non è aperta."));
    auto list = ReportData::cListOfT(*m_session.infoBase());
    if (!list)
        return list.error();
    Cursor* gmemory = m_session.table(Table::gmemory);
    // A missing options table leaves both organisation names empty; the list is still made.
    const Record options = gmemory ? gmemory->record() : Record();
    return ReportLayouts::workers(
        list.value(), options.trimmed(Field::orga), options.trimmed(Field::orga01), Clock::now());
}

void WorkerListForm::run(ReportOutput::Target target)
{
    HiddenWindows hidden;
    // The Result needs a value to start from; report() replaces it inside the block, which also
    // bounds the progress notice.
    Result<Report> r = Report();
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), m_session.vrelease, this);
        r = report();
    }
    // A list that cannot be read stops here with a message, so no blank report goes to the preview
    // or the printer.
    if (!r) {
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("L'elenco dei turnisti non può essere letto."), r.message() });
        return;
    }
    ReportOutput::show(r.value(), target, this, m_session.vrelease);
}
