// The card's commands that look at it from outside: a worker's shifts, the calendar file, the check.
#include "roster/forms/WorkcardForm.h"

#include "common/Clock.h"
#include "common/FileNames.h"
#include "common/forms/FileChoice.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "reports/CalendarExport.h"
#include "reports/forms/ReportForms.h"
#include "roster/CardStore.h"
#include "roster/RosterCheck.h"
#include "roster/WorkerShifts.h"
#include "roster/forms/DayGrid.h"
#include "roster/forms/DayModel.h"
#include "roster/forms/RosterCheckDialog.h"
#include "roster/forms/WorkerFindBar.h"
#include "shell/Session.h"

#include <QFileInfo>
#include <QTabWidget>

namespace {

// A name typed without its extension gets the one of the kind of file written.
QString withSuffix(const QString& path, const QString& suffix)
{
    // An empty path comes back empty, so the caller can still tell that no file was chosen.
    // "maggio" with "ics" becomes "maggio.ics", while "maggio.txt" already has a suffix and stays
    // as typed.
    return path.isEmpty() || !QFileInfo(path).suffix().isEmpty() ? path : path + QLatin1Char('.') + suffix;
}

} // namespace

// The worker named in the find bar wins; the current cell is asked only when the bar gives
// nothing. With neither, an empty name goes on to the shifts window.
void WorkcardForm::onWorkerShifts()
{
    const Command running(*this);
    if (saidNoCard())
        return;
    QString worker = m_findBar->worker();
    if (worker.isEmpty()) {
        // The worker of the cell the user stands on, when it names one.
        DayGrid* grid = m_pages->currentIndex() == 1 ? m_gridB : m_gridA;
        // A cell outside the duty columns is passed over, so its text is not taken for a worker.
        if (grid->currentIndex().isValid() && DayModel::isDuty(grid->currentIndex().column()))
            worker = grid->currentIndex().data().toString().trimmed();
    }
    HiddenWindows::run([&] { Forms::runWorkerShifts(m_session, this, worker, m_card.year(), m_card.month()); });
}

void WorkcardForm::onExportCalendar()
{
    const Command running(*this);
    // Outside Looking mode the command ends without a message of its own; saidNoCard is asked only
    // in that mode.
    if (m_card.mode() != Workcard::Mode::Looking || saidNoCard())
        return;
    const QString worker = m_findBar->worker();
    const QString stem = FileNames::month(QStringLiteral("Turni"), m_card.year(), m_card.month(), worker);
    const QString path = withSuffix(FileChoice::save(this,
                                        worker.isEmpty() ? QStringLiteral("Esporta i turni della scheda (iCal)")
                                                         : QStringLiteral("Esporta i turni di %1 (iCal)").arg(worker),
                                        stem + QStringLiteral(".ics"),
                                        QStringLiteral("Calendari iCal (*.ics)")),
        QStringLiteral("ics"));
    if (path.isEmpty())
        return;
    // The month is filled from the card in memory and not looked up again, which is why found is
    // set by hand. Page 'A' goes to wt and page 'B' to wtk.
    WorkerShifts::MonthCard month;
    month.year = m_card.year();
    month.month = m_card.month();
    month.found = true;
    month.wt = m_card.days('A');
    month.wtk = m_card.days('B');
    Database& db = *m_session.infoBase();
    // The sequence comes from the base. When that read fails nothing is exported, and its error is
    // carried into `written`, so both failures end in the same message below.
    auto sequence = CardStore::sequence(db, month.year, month.month, m_card.card().integer(Field::howmany));
    month.sequence = sequence ? sequence.value() : 0;
    auto written = sequence ? CalendarExport::exportMonth(db, month, options(), worker, path, Clock::now())
                            : Result<CalendarExport::Written>(sequence.error());
    if (!written) {
        Messages::failure(this,
            written.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Il calendario non è stato scritto."), written.message() });
        return;
    }
    Messages::show(this,
        Messages::Icon::Information,
        QStringLiteral("Messaggio per l'Utente"),
        { CalendarExport::writtenText(written.value(), path) });
}

void WorkcardForm::onVerify()
{
    const Command running(*this);
    // Open editors are closed before RosterCheck reads the card, so the check does not run while a
    // cell is still being typed in.
    closeEditors();
    const Record options = this->options();
    RosterCheckDialog dialog(RosterCheck::check(m_card, options),
        m_card.year(),
        m_card.month(),
        options.isNull() ? QString() : options.trimmed(Field::orga),
        options.isNull() ? QString() : options.trimmed(Field::orga01),
        this);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    const RosterProblem p = *dialog.chosen();
    // The page is brought forward before its grid takes the cell and the focus. Days count from 1
    // and rows from 0, so a problem on day 12 lands on row 11.
    m_pages->setCurrentIndex(p.page == 'A' ? 0 : 1);
    DayGrid* grid = p.page == 'A' ? m_gridA : m_gridB;
    // A note of a day off stands on no slot: the day's first one is shown.
    grid->setCurrentIndex(grid->dayModel()->index(p.day - 1, DayModel::gridColumn(p.column > 0 ? p.column : 1)));
    grid->setFocus();
}
