#pragma once

#include "common/Result.h"

#include <QDate>
#include <QLineEdit>

// A date typed as dd-mm-yyyy, digit after digit, and read only when it is a day of the calendar:
// "31-02-2027" is refused, never turned into another date. The first click selects the whole date,
// so that typing at once replaces it wherever the click fell.
class StrictDateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit StrictDateBox(QWidget* parent = nullptr);

    void setDate(const QDate& date); // an invalid date empties the box
    // The date typed; "Informazioni incomplete." when the box is empty or half typed, and
    // "<what> non valida: 31-02-2027 non è un giorno del calendario." when it is no date.
    Result<QDate> typed(const QString& what) const;
    QDate date() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_clickedIn = false;
};
