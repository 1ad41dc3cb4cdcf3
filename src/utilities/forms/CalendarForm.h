#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

// "calendar": a month on which the user picks a day. DataSelected is today's date until
// "Seleziona" takes the day shown selected on the control.
class CalendarForm : public QDialog
{
    Q_OBJECT
public:
    explicit CalendarForm(QWidget* parent = nullptr);

    QDate dataSelected() const { return m_dataSelected; }
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    void showToday();
    void keepSelectionOnPage(int year, int month);
    void select();

    QCalendarWidget* m_calendar;
    QDate m_dataSelected;
};

class Session;

namespace Forms {
void runCalendar(Session& session, QWidget* parent); // calendar
} // namespace Forms
