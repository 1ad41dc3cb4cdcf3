/*
 * Shows a frameless wait message with a heading animated by a timer, and can run the work behind
 * it. The timer and the progress line need an event loop: runInBackground() keeps one turning here
 * while a second thread works. Scoped instead leaves the work on the calling thread, so it paints
 * once and the heading moves again only when events are processed.
 */
#include "common/forms/InfoMsg.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

InfoMsg::InfoMsg(const QString& message, const QString& vrelease, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("infomsg"));
    setModal(false);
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
    // Wide enough for the longest heading, so the text does not shift as the dots come and go.
    m_heading->setMinimumWidth(m_heading->fontMetrics().horizontalAdvance(QStringLiteral("ATTENDERE PREGO ...")) + 8);

    m_message = new QLabel(message.trimmed(), frame);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(340);

    m_progress = new QLabel(frame);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->hide();

    auto* version = new QLineEdit(vrelease, frame);
    version->setObjectName(QStringLiteral("vrelease"));
    version->setReadOnly(true);
    version->setFocusPolicy(Qt::NoFocus);
    version->setFrame(false);
    version->setAlignment(Qt::AlignCenter);

    auto* inner = m_inner = new QVBoxLayout(frame);
    inner->addWidget(m_heading, 0, Qt::AlignCenter);
    inner->addSpacing(6);
    inner->addWidget(m_message, 0, Qt::AlignCenter);
    inner->addWidget(m_progress, 0, Qt::AlignCenter);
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

void InfoMsg::tick()
{
    static const char* const states[]
        = { "ATTENDERE PREGO", "ATTENDERE PREGO .", "ATTENDERE PREGO ..", "ATTENDERE PREGO ..." };
    // The counter runs 0, 1, 2, 3 and back to 0, staying inside the four captions; at 200 ms a
    // step, a round takes 800 ms.
    m_heading->setText(QString::fromLatin1(states[m_counter]));
    m_counter = (m_counter + 1) % 4;
}

void InfoMsg::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler would call reject() on Esc and hide the message, so the key stops
    // here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InfoMsg::setProgress(int done, int total)
{
    m_progress->setText(QStringLiteral("Tabelle completate: %1 di %2").arg(done).arg(total));
    m_progress->show();
}

void InfoMsg::setProgressText(const QString& text)
{
    m_progress->setText(text);
    m_progress->show();
}

QPushButton* InfoMsg::addButton(const QString& text)
{
    auto* b = new QPushButton(text, this);
    // The last two items are the spacing and the version box. With the six items of the
    // constructor the first button goes in at index 4, right after the progress line; a second one
    // goes in at 5, below the first.
    m_inner->insertWidget(m_inner->count() - 2, b, 0, Qt::AlignCenter);
    return b;
}

// isVisibleTo() asks whether the line would show if the dialog did, so the answer is right even
// before the dialog is shown.
QString InfoMsg::progress() const { return m_progress->isVisibleTo(this) ? m_progress->text() : QString(); }

void InfoMsg::runInBackground(const QString& message,
    const QString& vrelease,
    QWidget* parent,
    const std::function<void(const Progress&)>& work)
{
    auto* msg = new InfoMsg(message, vrelease, parent);
    // Set before show(), since a change of modality on a visible window has no effect until it is
    // shown again.
    msg->setWindowModality(Qt::ApplicationModal);
    msg->show();
    msg->raise();
    // Queued to this thread; the message outlives the work, and what is still queued goes with it.
    const Progress progress = [msg](int done, int total) {
        QMetaObject::invokeMethod(
            msg, [msg, done, total] { msg->setProgress(done, total); }, Qt::QueuedConnection);
    };
    QEventLoop loop;
    // work and progress are captured by reference; both stay alive because this function waits for
    // the thread before it returns.
    std::unique_ptr<QThread> thread(QThread::create([&work, &progress] { work(progress); }));
    // Queued so that a thread finishing before exec() still ends the loop: the quit waits as an
    // event, whereas a direct call made that early would be lost.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    // finished() is emitted just before the thread really ends, and a QThread must not be
    // destroyed while running.
    thread->wait();
    QCoreApplication::sendPostedEvents(msg); // the last counts, before the message goes
    msg->close();
    delete msg;
}

QString InfoMsg::heading() const { return m_heading->text(); }

QString InfoMsg::message() const { return m_message->text(); }

InfoMsg::Scoped::Scoped(const QString& message, const QString& vrelease, QWidget* parent)
    : m_msg(new InfoMsg(message, vrelease, parent))
{
    m_msg->show();
    m_msg->raise();
    // Paint now: the work that follows keeps the event loop busy.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

InfoMsg::Scoped::~Scoped()
{
    m_msg->close();
    delete m_msg;
}
