// The report entry points of the form registry.
#include "reports/forms/ReportForms.h"
#include "common/FileNames.h"
#include "access/UserAccounts.h"

#include "common/Clock.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/LedgerForm.h"
#include "reports/forms/MonthHoursForm.h"
#include "reports/forms/PeopleSheetForm.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/SheetExport.h"
#include "reports/forms/StatusForm.h"
#include "reports/forms/WorkerListForm.h"
#include "reports/forms/WorkerShiftsForm.h"
#include "reports/forms/WorksheetPrintForm.h"
#include "shell/Session.h"

namespace Forms {

void runWorksheetPrint(Session& session, QWidget* parent)
{
    // Declared before the form, so it is destroyed after it: the other windows come back once the
    // form is gone. The other entry points here keep the same order.
    HiddenWindows hidden;
    WorksheetPrintForm form(session, parent);
    form.exec();
}

void runStatistics(Session& session, QWidget* parent)
{
    HiddenWindows hidden;
    StatusForm form(session, parent);
    // Counted before the form opens, so a failure gives a message on the parent and no empty grid
    // is shown.
    if (auto r = form.compute(); !r) {
        Messages::failure(parent,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("La sinossi non può essere preparata."), r.message() });
        return;
    }
    form.exec();
}

void exportCardSheets(Session& session, QWidget* parent)
{
    Cursor* cards = session.table(Table::monthcrd);
    // The record may be read only when the cursor stands on one; at either end, or without the
    // table, there is no card to export.
    if (!cards || cards->eof() || cards->bof()) {
        Messages::stop(parent, QStringLiteral("Nessuna Scheda di Lavoro da esportare."));
        return;
    }
    const int year = int(cards->record().integer(Field::anno));
    const int month = int(cards->record().integer(Field::mese));
    Cursor* gmemory = session.table(Table::gmemory);
    // Without the options table an empty record stands in, and the two option fields below are
    // read from that.
    const Record options = gmemory ? gmemory->record() : Record();
    SheetExport::run(parent,
        QStringLiteral("Esporta Scheda di Lavoro"),
        FileNames::month(QStringLiteral("Scheda"), year, month),
        Spreadsheet::card(
            session.wt, session.wtk, year, month, options.trimmed(Field::orga), options.trimmed(Field::orga01)),
        SheetExport::Kinds::WorkbookOnly);
}

void runWorkerShifts(Session& session, QWidget* parent, const QString& worker, int year, int month)
{
    HiddenWindows hidden;
    WorkerShiftsForm form(session, parent);
    // The choice is made before exec, so the form opens already set to this worker and period.
    form.choose(worker, year, month);
    form.exec();
}

void runYearLedger(Session& session, QWidget* parent)
{
    // The card's year wins, then the work year if it is above zero, then the clock's. With a card
    // of 2023 and gs_anno 2024 the ledger opens on 2023; with no card, on 2024.
    int year = session.gs_anno > 0 ? session.gs_anno : Clock::now().date().year();
    if (Cursor* cards = session.table(Table::monthcrd); cards && !cards->eof() && !cards->bof())
        year = int(cards->record().integer(Field::anno));
    HiddenWindows hidden;
    LedgerForm form(session, year, parent);
    // Takes the same year the form was built with; on failure the form is dropped without being
    // shown.
    if (auto r = form.compute(year); !r) {
        Messages::failure(parent,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Il registro dell'anno non può essere preparato."), r.message() });
        return;
    }
    form.exec();
}

namespace {
// The month of the card on display; this month when there is none.
std::pair<int, int> monthOnDisplay(Session& session)
{
    const QDate today = Clock::now().date();
    int year = today.year();
    int month = today.month();
    // The card's values replace today's only when the cursor stands on a record.
    if (Cursor* cards = session.table(Table::monthcrd); cards && !cards->eof() && !cards->bof()) {
        year = int(cards->record().integer(Field::anno));
        month = int(cards->record().integer(Field::mese));
    }
    // Year and month are replaced together, never one alone: a card with month 0 of 2024 gives
    // today's year and month, not today's month in 2024.
    if (month < 1 || month > 12 || year < 1900)
        return { today.year(), today.month() };
    return { year, month };
}
} // namespace

void runPeopleSheet(Session& session, QWidget* parent)
{
    // Read before the form exists and passed by value, so the form starts from this month whatever
    // the cursor does later. Nothing is computed here, hence no failure branch as in
    // runMonthHours.
    const auto [year, month] = monthOnDisplay(session);
    HiddenWindows hidden;
    PeopleSheetForm form(session, year, month, parent);
    form.exec();
}

void runMonthHours(Session& session, QWidget* parent)
{
    const auto [year, month] = monthOnDisplay(session);
    HiddenWindows hidden;
    MonthHoursForm form(session, year, month, parent);
    // The form is filled for the same month it was built with, and opens only if that succeeds.
    if (auto r = form.compute(year, month); !r) {
        Messages::failure(parent,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Le ore del mese non possono essere preparate."), r.message() });
        return;
    }
    form.exec();
}

void runWorkerList(Session& session, QWidget* parent)
{
    HiddenWindows hidden;
    WorkerListForm form(session, parent);
    form.exec();
}

void printUserList(Session& session, QWidget* parent)
{
    // Only the administrator user prints the users, whoever asks.
    if (session.gs_username.trimmed().toUpper() != UserAccounts::kAdministrator) {
        // The name is compared trimmed and in capitals, so its case and outer spaces do not
        // matter. The refusal comes before any window is hidden or any user is read.
        Messages::stop(parent, QStringLiteral("La stampa della lista degli utenti è riservata all'AMMINISTRATORE."));
        return;
    }
    if (!session.infoBase())
        return;
    HiddenWindows hidden;
    // Starts as an empty list only because the result has to outlive the block below, whose end
    // closes the progress window before a failure or the preview is shown.
    Result<QVector<Record>> users = QVector<Record>();
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), session.vrelease, parent);
        users = ReportData::lUsers(*session.infoBase());
    }
    if (!users) {
        Messages::failure(parent,
            users.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("La lista degli utenti non può essere letta."), users.message() });
        return;
    }
    // Goes straight to the preview with no form of its own; a print starts from there. The answer
    // of show is not needed, as it tells its own failures.
    ReportOutput::show(
        ReportLayouts::users(users.value(), Clock::now()), ReportOutput::Target::Preview, parent, session.vrelease);
}

} // namespace Forms
