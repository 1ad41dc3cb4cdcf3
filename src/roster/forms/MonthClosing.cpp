/*
 * Adds to the card's form a sign for a closed month and two buttons, one to close the month and
 * one to list its versions. refresh() sets what is visible from the card, its closed state and the
 * user's right, so the form has to call it whenever one of these changes. closeMonth() relies on
 * that result, asks the user, leaves the work to ClosingPrints, then reloads the card and tells
 * the form through the callback.
 */
#include "roster/forms/MonthClosing.h"

#include "common/Clock.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "reports/ClosingPrints.h"
#include "reports/forms/PublicationNotice.h"
#include "roster/CardVersions.h"
#include "roster/Workcard.h"
#include "roster/forms/VersionsDialog.h"
#include "shell/Session.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {
QString monthText(int anno, int mese)
{
    return QStringLiteral("%1 - %2").arg(mese, 2, 10, QLatin1Char('0')).arg(anno, 4, 10, QLatin1Char('0'));
}
} // namespace

// Made a child of the form, so it is deleted with it. The sign starts hidden and waits for
// refresh().
MonthClosing::MonthClosing(Session& session,
    Workcard& card,
    QWidget* form,
    const ButtonMaker& button,
    std::function<void()> changed)
    : QObject(form)
    , m_session(session)
    , m_card(card)
    , m_form(form)
    , m_changed(std::move(changed))
{
    m_sign = new QLabel(CardVersions::kShownClosed, form);
    m_sign->setObjectName(QStringLiteral("MonthClosed"));
    QFont f = m_sign->font();
    f.setBold(true);
    m_sign->setFont(f);
    m_sign->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_sign->setToolTip(CardVersions::kClosed);
    m_sign->hide();
    m_close = button("CloseMonth", "Alt+K", "Chiudi Mese", QStyle::SP_DialogApplyButton);
    m_versions = button("ShowVersions", "Alt+W", "Versioni", QStyle::SP_FileDialogInfoView);
    connect(m_close, &QPushButton::clicked, this, &MonthClosing::closeMonth);
    connect(m_versions, &QPushButton::clicked, this, &MonthClosing::showVersions);
}

bool MonthClosing::mayClose() const
{
    const Cursor* g = m_session.table(Table::gmemory);
    // No options table, or one without a current row, gives an empty record, and the decision is
    // then made on that.
    const Record options = g && !g->eof() ? g->record() : Record();
    return static_cast<bool>(CardVersions::mayClose(m_session.gs_username, m_session.gs_modify(), options));
}

// An open card being looked at shows both buttons to a user who may close; once closed, the sign
// and Versioni remain; outside looking mode a closed card shows the sign alone. The result is
// false also when there is no card.
bool MonthClosing::refresh(bool looking)
{
    const bool card = !m_card.monthcrd().eof();
    bool closed = false;
    if (card) {
        // A failed read shows the card as open: its writes still ask inside themselves.
        auto c = CardVersions::isClosed(m_card.database(), m_card.year(), m_card.month());
        closed = c && c.value();
    }
    m_sign->setVisible(closed);
    m_close->setVisible(looking && card && !closed && mayClose());
    m_versions->setVisible(looking && card);
    return closed;
}

void MonthClosing::closeMonth()
{
    // The button's visibility stands for the last refresh(): card open and user allowed. The
    // handler stops if that no longer holds.
    if (m_card.mode() != Workcard::Mode::Looking || m_card.monthcrd().eof() || !m_close->isVisible())
        return;
    // Copied before the question and the reload, so the question, the closing and the message all
    // name the same month.
    const int anno = m_card.year(), mese = m_card.month();
    if (DecisionDialog::ask(m_form,
            QStringLiteral("Chiudere il mese %1 ? La scheda non si potrà più modificare finché non sarà riaperta.")
                .arg(monthText(anno, mese)))
        != Answer::Success)
        return;
    Result<int> v = 0;
    {
        // The inner block ends the progress notice before the outcome is shown.
        InfoMsg::Scoped progress(QStringLiteral("Chiusura del mese in corso ..."), m_session.vrelease, m_form);
        v = ClosingPrints::closeMonth(
            m_card.database(), anno, mese, m_session.gs_username, m_card.station, Clock::now());
    }
    if (!v) {
        Messages::stop(m_form, v.error());
    } else {
        Messages::show(m_form,
            Messages::Icon::Information,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Mese %1 chiuso: versione %2.").arg(monthText(anno, mese)).arg(v.value()) });
        // Only a successful closing is followed by publication.
        Forms::publishAfterChange(m_session, m_form);
    }
    m_card.reload(); // the card as it was closed, or as another station left it
    // Called after the reload, on failure too, so that the form redraws from the fresh card.
    m_changed();
}

// Does not ask whether the month is closed: an open card's versions can be listed too.
void MonthClosing::showVersions()
{
    if (m_card.mode() != Workcard::Mode::Looking || m_card.monthcrd().eof())
        return;
    VersionsDialog::run(m_session, m_form, m_card.year(), m_card.month());
}
