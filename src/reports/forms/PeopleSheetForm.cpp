/*
 * Prints or saves as PDF a month's sheet with a row per worker and a column per day. The form
 * keeps no result: run and savePdf each call prepare, which computes the month afresh from the
 * values then in the boxes, and they stop when it returns false.
 */
#include "reports/forms/PeopleSheetForm.h"

#include "common/Clock.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "infobase/SchemaNames.h"
#include "reports/PeopleSheet.h"
#include "reports/forms/PrintFormParts.h"
#include "shell/Session.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

// No signal of the year, month or paper box is connected, so changing them costs nothing until a
// button is pressed.
PeopleSheetForm::PeopleSheetForm(Session& session, int year, int month, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_year(new QSpinBox(this))
    , m_month(new QSpinBox(this))
    , m_paper(new QComboBox(this))
{
    PrintFormParts::dress(this, QStringLiteral("p03_prospetto"), QStringLiteral("Prospetto per Turnista"));
    m_year->setObjectName(QStringLiteral("Anno"));
    m_year->setRange(1900, 9999);
    m_year->setValue(year);
    m_month->setObjectName(QStringLiteral("Mese"));
    m_month->setRange(1, 12);
    m_month->setValue(month);
    m_paper->setObjectName(QStringLiteral("Foglio"));
    // The order matters: prepare takes index 1 as A3 and any other index as A4.
    m_paper->addItems({ QStringLiteral("A4"), QStringLiteral("A3") });
    auto* monthLabel = new QLabel(QStringLiteral("&Mese"), this);
    monthLabel->setBuddy(m_month);
    auto* yearLabel = new QLabel(QStringLiteral("A&nno"), this);
    yearLabel->setBuddy(m_year);
    auto* paperLabel = new QLabel(QStringLiteral("&Foglio"), this);
    paperLabel->setBuddy(m_paper);
    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> { monthLabel, m_month, yearLabel, m_year, paperLabel, m_paper })
        top->addWidget(w);
    top->addStretch();
    auto* note = new QLabel(QStringLiteral("Un foglio orizzontale: una riga per turnista, una colonna per giorno, "
                                           "i turni delle due organizzazioni in sigla."),
        this);
    note->setWordWrap(true);

    auto* buttons
        = qobject_cast<QBoxLayout*>(PrintFormParts::buttons(this, [this](ReportOutput::Target t) { run(t); }));
    PrintFormParts::addPdfButton(buttons, this, [this] { savePdf(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    auto* foot = new QHBoxLayout;
    foot->addLayout(buttons, 1);
    foot->addWidget(PrintFormParts::versionLabel(this, QStringLiteral("Ver. 001.20270102")));
    layout->addLayout(foot);
}

// Writes to report only when it returns true, so callers must not use it after false. A failed
// computation has by then been shown to the user here, and callers add no message of their own.
bool PeopleSheetForm::prepare(Report& report)
{
    Cursor* gmemory = m_session.table(Table::gmemory);
    const Record options = gmemory ? gmemory->record() : Record();
    if (!m_session.infoBase())
        return false;
    Result<PeopleSheet::Month> month = PeopleSheet::Month();
    {
        // The progress message ends with this block, before a failure message can open.
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), m_session.vrelease, this);
        month = PeopleSheet::compute(*m_session.infoBase(), m_year->value(), m_month->value(), options);
    }
    if (!month) {
        Messages::failure(
            this, month.error(), Messages::Icon::Stop, QStringLiteral("ATTENZIONE !!!"), { month.message() });
        return false;
    }
    report = PeopleSheet::report(
        month.value(), m_paper->currentIndex() == 1 ? QPageSize::A3 : QPageSize::A4, Clock::now());
    return true;
}

void PeopleSheetForm::run(ReportOutput::Target target)
{
    Report r;
    if (!prepare(r))
        return;
    // Created only once prepare has succeeded, so the progress and failure messages come before
    // it; it lasts until the method returns, and so for the whole of show.
    HiddenWindows hidden;
    ReportOutput::show(r, target, this, m_session.vrelease);
}

// Nothing is written unless prepare succeeds. The name is built from the same boxes prepare has
// just read, with the month in two digits, as in "Prospetto_2027_03.pdf".
void PeopleSheetForm::savePdf()
{
    Report r;
    if (!prepare(r))
        return;
    PrintFormParts::savePdf(this,
        r,
        QStringLiteral("Prospetto_%1_%2.pdf").arg(m_year->value()).arg(m_month->value(), 2, 10, QLatin1Char('0')),
        QStringLiteral("Prospetto per Turnista scritto in %1."),
        m_session.vrelease);
}
