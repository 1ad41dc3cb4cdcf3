/*
 * Shows a short text in a frameless popup over the calculator; the next key or mouse press closes
 * it, and closing deletes it.
 */
#include "utilities/forms/CalcMessage.h"

#include <QLabel>
#include <QVBoxLayout>

CalcMessage::CalcMessage(const QString& text, QWidget* over)
    : QFrame(over, Qt::Popup | Qt::FramelessWindowHint)
    , m_text(text)
{
    setObjectName(QStringLiteral("calcMessage"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);

    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("message"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->addWidget(label);
    adjustSize();
    if (over) {
        const QRect area = over->window()->frameGeometry();
        // The popup's top-left corner is the window's centre less half the popup's size, so
        // adjustSize() has to run first.
        move(area.center() - rect().center());
    }
}

QString CalcMessage::text() const { return m_text; }

void CalcMessage::keyPressEvent(QKeyEvent*) { close(); }

void CalcMessage::mousePressEvent(QMouseEvent*) { close(); }
