/*
 * Prints the month worksheet of the card the monthcrd cursor stands on, for one of two
 * organisations chosen by radio button. The form keeps no copy of the card or the options: the
 * captions are read again at each show or activation, and report reads both cursors anew when
 * called. run builds the report under a progress notice, then either explains the failure or
 * passes the report to ReportOutput. The button ids 1 and 2 link the choice to the organisation
 * name and to the layout.
 */
#include "reports/forms/WorksheetPrintForm.h"

#include "archives/HolidayArchive.h"
#include "common/Clock.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "reports/ReportLayouts.h"
#include "reports/forms/PrintFormParts.h"
#include "shell/Session.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

WorksheetPrintForm::WorksheetPrintForm(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_choice(new QButtonGroup(this))
{
    PrintFormParts::dress(this, QStringLiteral("p01_worksheet"), QStringLiteral("Stampa FOGLIO DI LAVORO"));
    auto* box = new QGroupBox(QStringLiteral(" Seleziona Organizzazione/Azienda/Clinica "), this);
    box->setObjectName(QStringLiteral("oac_selector"));
    m_optionA = new QRadioButton(QStringLiteral(" A"), box);
    m_optionA->setObjectName(QStringLiteral("Option1"));
    m_optionB = new QRadioButton(QStringLiteral(" B"), box);
    m_optionB->setObjectName(QStringLiteral("Option2"));
    // option() tests for these ids, so they must stay 1 for A and 2 for B.
    m_choice->addButton(m_optionA, 1);
    m_choice->addButton(m_optionB, 2);
    m_optionA->setChecked(true);
    auto* options = new QVBoxLayout(box);
    options->addWidget(m_optionA);
    options->addWidget(m_optionB);

    // Which month goes to paper: the card on display, said before the organisation is chosen.
    m_period = new QLabel(this);
    m_period->setObjectName(QStringLiteral("periodo"));
    QFont bold = m_period->font();
    bold.setBold(true);
    m_period->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_period);
    layout->addWidget(box);
    layout->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 005.20111021")));
    layout->addLayout(PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); }));
    setMinimumWidth(420);
}

// An id other than 2, including the -1 of a group with nothing checked, counts as organisation A,
// so the result is 1 or 2.
int WorksheetPrintForm::option() const { return m_choice->checkedId() == 2 ? 2 : 1; }

void WorksheetPrintForm::refreshCaptions()
{
    Cursor* gmemory = m_session.table(Table::gmemory);
    const Record options = gmemory ? gmemory->record() : Record();
    m_optionA->setText(QLatin1Char(' ') + options.trimmed(Field::orga));
    m_optionB->setText(QLatin1Char(' ') + options.trimmed(Field::orga01));
    Cursor* cards = m_session.table(Table::monthcrd);
    // Without a cursor, or with one past its last record, there is no year and month to read, and
    // the label says that no card is on display.
    m_period->setText(cards && !cards->eof() ? QStringLiteral("Foglio di lavoro di %1")
                                                   .arg(ReportLayouts::period(int(cards->record().integer(Field::anno)),
                                                       int(cards->record().integer(Field::mese))))
                                             : QStringLiteral("Nessuna scheda in visione."));
}

bool WorksheetPrintForm::event(QEvent* e)
{
    // Every activation, so that names changed meanwhile in the global options show.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        refreshCaptions();
    // The event goes on to QDialog in either case, since the refresh only adds to the normal
    // handling of showing and activation.
    return QDialog::event(e);
}

// The card is tested before anything else is read. run depends on the error kind to tell a missing
// card from holidays that could not be read; an error from monthHolidays is passed on unchanged.
Result<Report> WorksheetPrintForm::report() const
{
    Cursor* cards = m_session.table(Table::monthcrd);
    if (!cards || cards->eof())
        return makeError(ErrorKind::NotFound, QStringLiteral("Nessuna scheda di lavoro da stampare."));
    Cursor* gmemory = m_session.table(Table::gmemory);
    const Record options = gmemory ? gmemory->record() : Record();
    const QString orgName = options.trimmed(option() == 2 ? QStringLiteral("orga01") : QStringLiteral("orga"));
    const Record card = cards->record();
    // The holidays are those of the card's own year and month, which need not be the current ones.
    auto holidays = HolidayArchive::monthHolidays(
        *m_session.infoBase(), int(card.integer(Field::anno)), int(card.integer(Field::mese)));
    if (!holidays)
        return holidays.error();
    return ReportLayouts::worksheet(card, option(), orgName, holidays.value(), Clock::now());
}

void WorksheetPrintForm::run(ReportOutput::Target target)
{
    // Lives until run returns, so it spans the messages and the output as well as the building of
    // the report.
    HiddenWindows hidden;
    // The starting error is only there so that r can be declared outside the block; report()
    // replaces it. The progress notice ends with the block, before a message or the output opens.
    Result<Report> r = makeError(ErrorKind::NotFound, QString());
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), m_session.vrelease, this);
        r = report();
    }
    // Must come before the general test below, which would otherwise report a missing card as
    // holidays that cannot be read.
    if (r.kind() == ErrorKind::NotFound) {
        Messages::show(this, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"), { r.message() });
        return;
    }
    if (!r) {
        Messages::failure(this,
            r.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Le festività del mese non possono essere lette."), r.message() });
        return;
    }
    ReportOutput::show(r.value(), target, this, m_session.vrelease);
}
