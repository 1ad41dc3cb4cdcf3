#include "shell/forms/KeyFilter.h"

#include "common/forms/Messages.h"
#include "shell/Session.h"
#include "shell/StatusReport.h"
#include "shell/forms/Help.h"
#include "shell/forms/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// A window that goes away at the first key or click.
class WaitWindow : public QLabel
{
public:
    WaitWindow(const QString& text, QWidget* parent)
        : QLabel(text, parent, Qt::Popup | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("waitwindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Box);
        setMargin(14);
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.6);
        setFont(f);
        setMinimumWidth(120);
    }

protected:
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }
};
} // namespace

KeyFilter::KeyFilter(Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

int KeyFilter::altKeyFor(int functionKey)
{
    switch (functionKey) {
    case Qt::Key_F2:
        return Qt::Key_2;
    case Qt::Key_F3:
        return Qt::Key_3;
    case Qt::Key_F4:
        return Qt::Key_4;
    case Qt::Key_F5:
        return Qt::Key_5;
    case Qt::Key_F7:
        return Qt::Key_P;
    case Qt::Key_F8:
        return Qt::Key_S;
    case Qt::Key_F9:
        return Qt::Key_I;
    case Qt::Key_F10:
        return Qt::Key_M;
    case Qt::Key_F11:
        return Qt::Key_A;
    case Qt::Key_F12:
        return Qt::Key_X;
    default:
        return 0;
    }
}

QWidget* KeyFilter::showWaitWindow(const QString& text, QWidget* parent)
{
    auto* w = new WaitWindow(text, parent);
    w->adjustSize();
    if (parent) {
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        w->move(centre - QPoint(w->width() / 2, w->height() / 2));
    }
    w->show();
    return w;
}

QAbstractButton* KeyFilter::buttonFor(QWidget* window, int key)
{
    if (!window || key == 0)
        return nullptr;
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (b->window() == window && b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == wanted)
            return b;
    }
    return nullptr;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !override) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::AltModifier) {
        // The buttons captioned "Alt+..." of the window in use come before the menu pads that share
        // their letter (Alt+P, Alt+M, Alt+A, Alt+S on the roster card), so F7, F8, F10 and F11 move,
        // modify and add as the card says; a letter no visible button claims still opens its pad.
        QAbstractButton* button = buttonFor(widget->window(), key->key());
        if (!button)
            return false;
        if (override) {
            event->accept();
            return true;
        }
        button->click();
        return true;
    }
    if (override)
        return false;
    if (mods == Qt::ControlModifier && key->key() >= Qt::Key_F5 && key->key() <= Qt::Key_F8) {
        developerKey(key->key(), widget->window());
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    if (key->key() == Qt::Key_F1) {
        Help::showFor(QApplication::focusWidget() ? QApplication::focusWidget() : widget);
        return true;
    }
    const int alt = altKeyFor(key->key());
    if (alt == 0)
        return false;
    // A key press sent by the program is offered to the shortcuts first, so the Alt key reaches the
    // menu pads and the buttons captioned "Alt+..." exactly as if typed.
    QKeyEvent press(QEvent::KeyPress, alt, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, alt, Qt::AltModifier);
    QPointer<QWidget> target = widget;
    QCoreApplication::sendEvent(target, &press);
    if (target)
        QCoreApplication::sendEvent(target, &release);
    return true;
}

void KeyFilter::developerKey(int key, QWidget* parent)
{
    switch (key) {
    case Qt::Key_F5: {
        auto written = StatusReport::write(m_session);
        if (written)
            Messages::show(parent,
                Messages::Icon::Information,
                QStringLiteral("Messaggio per lo Sviluppatore"),
                { QStringLiteral("Stato dell'ambiente scritto in:"), written.value() });
        else
            Messages::failure(
                parent, written.error(), Messages::Icon::Exclamation, QStringLiteral("Messaggio per lo Sviluppatore"));
        break;
    }
    case Qt::Key_F6: {
        // Qt has no platform menu bar to put in place: the nearest is the bare window without ours.
        if (!m_window)
            break;
        // Whatever took the bar away last (this key or a command's rebuild), the state is the bar's.
        QMenuBar* bar = m_window->menuBar();
        const bool takeAway = !bar->isHidden() && !bar->actions().isEmpty();
        if (takeAway) {
            bar->clear();
            bar->hide();
        } else {
            // The bar of the context in force: an edit keeps its narrow bar.
            m_window->buildMenus(m_window->menuContext());
        }
        Messages::show(parent,
            Messages::Icon::Information,
            QStringLiteral("Messaggio per lo Sviluppatore"),
            { takeAway ? QStringLiteral("Barra dei menu dell'applicazione tolta.")
                       : QStringLiteral("Barra dei menu dell'applicazione ripristinata."),
                QStringLiteral("Ctrl+F6 la toglie o la rimette.") });
        break;
    }
    case Qt::Key_F7: {
        // No error handler can be taken away here; what it stands for is the error record.
        QStringList lines;
        if (m_session.em_number == 0)
            lines << QStringLiteral("Nessun errore registrato.");
        else
            lines << QStringLiteral("Ultimo errore registrato: %1").arg(m_session.em_number) << m_session.em_msg
                  << QStringLiteral("Registro degli errori azzerato.");
        m_session.em_number = 0;
        m_session.em_msg.clear();
        Messages::show(parent, Messages::Icon::Information, QStringLiteral("Messaggio per lo Sviluppatore"), lines);
        break;
    }
    case Qt::Key_F8:
        showWaitWindow(QString::number(m_session.transactionLevel()), parent);
        break;
    default:
        break;
    }
}
