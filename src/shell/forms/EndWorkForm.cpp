/*
 * Asks whether the work session should end and, if so, ends it in a fixed order: open changes are
 * saved or, with the user's consent, abandoned, then the information base is copied unless the
 * checkbox rules it out. runEndWork shows the dialog modally and hands back its number, 1 for back
 * to work and 2 for ended. A failed save can keep the user in the session, while a failed copy is
 * only reported.
 */
#include "shell/forms/EndWorkForm.h"

#include "common/forms/DecisionDialog.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "shell/EndWork.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EndWorkForm::EndWorkForm(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_session(session)
{
    // Help::sectionFor looks this name up to open the guide at the section "fine", so a rename has
    // to be made in its table too.
    setObjectName(QStringLiteral("endwork"));
    setModal(true);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);
    auto* heading = new QLabel(QStringLiteral("Termina Attività"), frame);
    heading->setObjectName(QStringLiteral("heading"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.5);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);

    auto* end = new QPushButton(QStringLiteral("Fine Sessione di Lavoro"), frame);
    end->setObjectName(QStringLiteral("fine"));
    end->setToolTip(QStringLiteral("Registra, copia la base di informazioni e termina il programma"));
    auto* back = new QPushButton(QStringLiteral("Rientra in Brivo"), frame);
    back->setObjectName(QStringLiteral("rientra"));
    back->setToolTip(QStringLiteral("Torna al lavoro"));
    back->setDefault(true); // Enter alone never ends the session
    m_noCopy = new QCheckBox(QStringLiteral("DISABILITA LA COPIA"), frame);
    m_noCopy->setObjectName(QStringLiteral("disabilita"));
    for (QPushButton* b : { end, back })
        b->setMinimumWidth(260);

    connect(end, &QPushButton::clicked, this, &EndWorkForm::endSession);
    connect(back, &QPushButton::clicked, this, [this] {
        m_result = 1;
        accept();
    });

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(24, 16, 24, 16);
    inner->addWidget(heading);
    inner->addSpacing(12);
    inner->addWidget(end, 0, Qt::AlignCenter);
    inner->addWidget(back, 0, Qt::AlignCenter);
    inner->addSpacing(8);
    inner->addWidget(m_noCopy, 0, Qt::AlignCenter);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
}

void EndWorkForm::endSession()
{
    Result<void> r = EndWork::commitOpenWork(m_session);
    if (!r) {
        // Ending anyway would silently drop the user's unsaved changes: they decide.
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Registrazione modifiche momentaneamente non possibile."), r.message() });
        // An answer other than Success keeps the session: the result is 1, and nothing is
        // abandoned or copied.
        if (DecisionDialog::ask(this,
                QStringLiteral("Terminare comunque la sessione lasciando le modifiche non "
                               "registrate?"))
            != Answer::Success) {
            m_result = 1;
            accept();
            return;
        }
        // Reached only after a failed commit and the user's consent. It comes before the copy, so
        // the open work is dealt with by the time the plan is made.
        EndWork::abandonOpenWork(m_session);
    }
    if (!m_noCopy->isChecked()) {
        // The copy runs on a thread of its own with connections of its own, while the progress
        // message paints; what it read from the session was taken here, on this thread.
        const QString destination = Mirroring::destinationFolder(m_session);
        const Mirroring::Plan plan = Mirroring::plan(m_session, destination, Mirroring::tablesToCopy(m_session));
        // The background work uses plan and report by reference, and report is read right after
        // the call, so this depends on runInBackground returning only when the copy has finished.
        Mirroring::Report report;
        InfoMsg::runInBackground(QStringLiteral("Duplica su %1 in corso ...").arg(destination),
            m_session.vrelease,
            this,
            [&](const InfoMsg::Progress& progress) {
                // Only steps with written at 0 reach the progress message; a step with written at
                // 500 is passed over, whatever its done and total.
                report = Mirroring::copy(plan, [&](const Mirroring::Step& step) {
                    if (step.written == 0)
                        progress(step.done, step.total);
                });
            });
        // Comes before the outcome is tested, so record receives failed reports as well as good
        // ones.
        Mirroring::record(m_session, plan, report);
        // Nobody would otherwise learn that there is no backup; the session still ends.
        if (!report.ok())
            Messages::show(this,
                Messages::Icon::Exclamation,
                QStringLiteral("Messaggio per l'Utente"),
                EndWork::failureLines(m_session, destination, report));
    }
    m_result = 2;
    accept();
}

namespace Forms {
int runEndWork(Session& session, QWidget* parent)
{
    EndWorkForm form(session, parent);
    form.exec();
    // EndWorkForm::result() hides QDialog::result(), so this is m_result and not the Accepted or
    // Rejected code. Escape leaves m_result at its initial 1, which counts as back to work.
    return form.result();
}
} // namespace Forms
