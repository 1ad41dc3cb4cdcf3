/*
 * Builds a frameless waiting window whose heading gains dots while work goes on, and offers a
 * scoped holder that shows it and takes it down. The animation hangs on a timer, so it moves only
 * while the event loop runs; during work that blocks the loop, the window keeps what the holder
 * painted at the start.
 */
#include "shell/forms/InfoMsg.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

InfoMsg::InfoMsg(const QString& message, const QString& vrelease, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("infomsg"));
    setModal(false);
    // The window appears without taking the keyboard focus from the one in use.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(2);

    m_heading = new QLabel(QStringLiteral("ATTENDERE PREGO ..."), frame);
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont hf = m_heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    m_heading->setFont(hf);
    // Measured after the bold font is set and for the longest caption, so the label does not
    // change width as the dots come and go.
    m_heading->setMinimumWidth(m_heading->fontMetrics().horizontalAdvance(QStringLiteral("ATTENDERE PREGO ...")) + 8);

    m_message = new QLabel(message.trimmed(), frame);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(340);

    auto* version = new QLineEdit(vrelease, frame);
    version->setObjectName(QStringLiteral("vrelease"));
    version->setReadOnly(true);
    version->setFocusPolicy(Qt::NoFocus);
    version->setFrame(false);
    version->setAlignment(Qt::AlignCenter);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(m_heading, 0, Qt::AlignCenter);
    inner->addSpacing(6);
    inner->addWidget(m_message, 0, Qt::AlignCenter);
    inner->addSpacing(6);
    inner->addWidget(version);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_timer = new QTimer(this);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &InfoMsg::tick);
    m_timer->start();
}

// The heading starts with three dots and the counter at 0, so the first tick shows none and the
// fourth shows three again, with the counter back at 0.
void InfoMsg::tick()
{
    static const char* const states[] = {"ATTENDERE PREGO", "ATTENDERE PREGO .", "ATTENDERE PREGO ..",
                                         "ATTENDERE PREGO ..."};
    m_heading->setText(QString::fromLatin1(states[m_counter]));
    m_counter = (m_counter + 1) % 4;
}

QString InfoMsg::heading() const
{
    return m_heading->text();
}

QString InfoMsg::message() const
{
    return m_message->text();
}

InfoMsg::Scoped::Scoped(const QString& message, const QString& vrelease, QWidget* parent)
    : m_msg(new InfoMsg(message, vrelease, parent))
{
    m_msg->show();
    m_msg->raise();
    // Paint now: the work that follows keeps the event loop busy.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Closing does not free the window, as WA_DeleteOnClose is not set, so the holder deletes it
// itself.
InfoMsg::Scoped::~Scoped()
{
    m_msg->close();
    delete m_msg;
}
