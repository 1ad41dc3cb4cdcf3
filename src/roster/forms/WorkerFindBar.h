#pragma once

#include "roster/WorkerShifts.h"

#include <QWidget>

class DayGrid;
class QComboBox;
class QLabel;
class QTabWidget;

// The search of one worker on the card, shown by Ctrl+F: the name with completion from the card's
// workers, the count of their shifts, Enter for the next of their cells, Esc to close.
class WorkerFindBar : public QWidget
{
    Q_OBJECT
public:
    WorkerFindBar(const QStringList& workers, QWidget* parent);

    // The worker sought, trimmed; empty while the bar is hidden.
    QString worker() const;
    void open();
    void dismiss(); // the text cleared and the bar hidden
    // "3 turni: 2 in <A>, 1 in <B>" from the worker's shifts of the card.
    void showCount(const QVector<WorkerShifts::Shift>& shifts, const QString& pageA, const QString& pageB);

    // From the cell after the current one, row by row on this page, then on the other page: the next
    // highlighted cell becomes current.
    static void goToNext(QTabWidget* pages, DayGrid* gridA, DayGrid* gridB);

signals:
    void changed();
    void nextAsked();
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_find = nullptr;
    QLabel* m_count = nullptr;
};
