#include "archives/forms/StrictDateBox.h"

#include "common/Dates.h"

#include <QFocusEvent>
#include <QMouseEvent>

StrictDateBox::StrictDateBox(QWidget* parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99-99-9999"));
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000")) + 16);
}

void StrictDateBox::setDate(const QDate& date) { setText(date.isValid() ? shownDate(date) : QString()); }

Result<QDate> StrictDateBox::typed(const QString& what) const
{
    QString digits = text();
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 8)
        return makeError(ErrorKind::Invalid, QStringLiteral("Informazioni incomplete."));
    const QDate date(digits.mid(4, 4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
    if (!date.isValid())
        return makeError(
            ErrorKind::Invalid, QStringLiteral("%1 non valida: %2 non è un giorno del calendario.").arg(what, text()));
    return date;
}

QDate StrictDateBox::date() const
{
    auto d = typed(QString());
    return d ? d.value() : QDate();
}

void StrictDateBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The click that brings the focus comes next and would put the cursor where it fell.
    m_clickedIn = event->reason() == Qt::MouseFocusReason;
}

void StrictDateBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (m_clickedIn && event->button() == Qt::LeftButton) {
        selectAll();
        m_clickedIn = false;
    }
}
