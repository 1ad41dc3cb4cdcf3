/*
 * Shows a month calendar in a modal dialog and keeps the day the user confirms. The buttons and
 * the calendar's own signals all act on the calendar widget, whose selected date is only a
 * candidate; select() copies it to m_dataSelected and accepts the dialog. Each page change passes
 * through keepSelectionOnPage(), so that the candidate moves along with the month shown.
 */
#include "utilities/forms/CalendarForm.h"

#include "common/Clock.h"
#include "shell/Session.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Auto-default is off so that Enter does not follow the focus from button to button; "Seleziona"
// is made the default explicitly.
QPushButton* makeButton(const QString& text, const QString& name, const QString& toolTip, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(toolTip);
    b->setAutoDefault(false);
    return b;
}
} // namespace

CalendarForm::CalendarForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dataSelected(Clock::today())
{
    setObjectName(QStringLiteral("calendar"));
    setWindowTitle(QStringLiteral(" Calendario"));

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar"));
    m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    m_calendar->setMinimumSize(360, 240);
    showToday();

    auto* today = makeButton(
        QStringLiteral("&Oggi"), QStringLiteral("cmdOggi"), QStringLiteral("Mostra la data di oggi"), this);
    auto* previous = makeButton(QStringLiteral("Mese &Precedente"),
        QStringLiteral("cmdMesePrecedente"),
        QStringLiteral("Mostra il mese precedente"),
        this);
    auto* next = makeButton(QStringLiteral("Mese &Successivo"),
        QStringLiteral("cmdMeseSuccessivo"),
        QStringLiteral("Mostra il mese successivo"),
        this);
    auto* select = makeButton(QStringLiteral("S&eleziona"),
        QStringLiteral("cmdSeleziona"),
        QStringLiteral("Sceglie il giorno segnato e chiude"),
        this);
    select->setDefault(true);

    connect(today, &QPushButton::clicked, this, &CalendarForm::showToday);
    connect(previous, &QPushButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
    connect(next, &QPushButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
    connect(select, &QPushButton::clicked, this, &CalendarForm::select);
    // Connected to the calendar rather than to the two month buttons, so that its own navigation
    // bar is covered too.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &CalendarForm::keepSelectionOnPage);
    connect(m_calendar, &QCalendarWidget::activated, this, &CalendarForm::select); // double click or Enter

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(today);
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addStretch();
    buttons->addWidget(select);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    m_calendar->setFocus();
}

// The page is set as well as the date, so that today's month is on screen whatever month was being
// browsed.
void CalendarForm::showToday()
{
    const QDate today = Clock::today();
    m_calendar->setSelectedDate(today);
    m_calendar->setCurrentPage(today.year(), today.month());
}

// The day marked is always on the month shown, so "Seleziona" never takes a day the user cannot see.
void CalendarForm::keepSelectionOnPage(int year, int month)
{
    const QDate selected = m_calendar->selectedDate();
    if (selected.year() == year && selected.month() == month)
        return;
    const QDate first(year, month, 1);
    // The day is cut to the length of the new month: from 31 March to April, min(31, 30) marks 30
    // April.
    m_calendar->setSelectedDate(QDate(year, month, std::min(selected.day(), first.daysInMonth())));
}

// The one place where the result changes: closing the window any other way leaves the date set by
// the constructor.
void CalendarForm::select()
{
    m_dataSelected = m_calendar->selectedDate();
    accept();
}

namespace Forms {

void runCalendar(Session&, QWidget* parent)
{
    CalendarForm form(parent);
    form.exec(); // the menu does not use the date chosen
}

} // namespace Forms
