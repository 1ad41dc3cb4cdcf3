/*
 * Keeps one manager form open in the main window and brings a new one whenever the old one is
 * destroyed. Each pass builds the viewing menus, asks the factory for a form and makes it the
 * central widget; the form's destruction then queues the next pass. The window refuses to close
 * until allowClose has been called, which also stops further passes.
 */
#include "shell/forms/MainWindow.h"

#include "shell/Session.h"
#include "shell/forms/Menus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

namespace {
// Read in both directions by the two functions below. A context without a row here would get an
// empty name, which DBMCT ignores, leaving the bar as it was.
const struct
{
    MenuContext context;
    const char* name;
} kMenuContexts[] = { { MenuContext::Viewing, "BASE_CONTEXT" },
    { MenuContext::Editing, "BASE_BASE" },
    { MenuContext::Null, "NULL" } };
} // namespace

QString menuContextName(MenuContext context)
{
    for (const auto& c : kMenuContexts)
        if (c.context == context)
            return QString::fromLatin1(c.name);
    return QString();
}

std::optional<MenuContext> menuContextNamed(const QString& name)
{
    for (const auto& c : kMenuContexts)
        if (name == QLatin1String(c.name))
            return c.context;
    return std::nullopt;
}

MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("brivo"));
    // No close box: the session ends only through "Fine Attività ...".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QString());
    setWindowIcon(QIcon(QStringLiteral(":/brivo/brivo.png")));
    setStyleSheet(QStringLiteral("QMainWindow#brivo { background-color: #dfe6ee; }"));
    menuBar()->hide();
    // The callback holds this window, so the destructor clears it: the session is created before
    // the window and outlives it.
    m_session.setMenus = [this](MenuContext context) { setMenus(context); };
}

MainWindow::~MainWindow()
{
    m_session.setMenus = nullptr;
    // The manager form is a child: QWidget deletes it once this window is no longer a MainWindow,
    // so its end must not reach the main loop any more.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
}

void MainWindow::startMainLoop()
{
    m_session.gs_manager.clear();
    // First pass: only the manager name is set; the next pass opens the form.
    m_session.gs_manager = QStringLiteral("UCM_WORKCARD");
    mainLoopPass();
}

void MainWindow::mainLoopPass()
{
    // Cleared first, so that the end of the form opened in this pass can queue another one.
    m_passPending = false;
    if (m_session.gs_manager != QLatin1String("UCM_WORKCARD")) {
        m_session.gs_manager = QStringLiteral("UCM_WORKCARD");
    }
    if (Cursor* memory = m_session.table(Table::MEMORY); memory && !memory->eof())
        memory->setValue(Field::manager, QStringLiteral("UCM_WORKCARD"));
    buildMenus(MenuContext::Viewing);
    if (m_factory) {
        m_manager = m_factory(m_session, *this);
        if (m_manager) {
            connect(m_manager, &QObject::destroyed, this, [this] {
                m_manager = nullptr;
                // The flag keeps a second pass from being queued while one is waiting. The zero
                // timer runs the pass from the event loop, not from inside the old form's
                // destruction.
                if (!m_passPending && !m_closeAllowed) {
                    m_passPending = true;
                    QTimer::singleShot(0, this, &MainWindow::mainLoopPass);
                }
            });
            setCentralWidget(m_manager);
            m_manager->show();
        }
    }
}

void MainWindow::releaseManager()
{
    if (!m_manager)
        return;
    // Taking the widget out leaves its deletion to us. The form is still alive until the event
    // loop deletes it, so m_manager stays set; a second call before then finds no central widget
    // and does nothing.
    QWidget* w = takeCentralWidget();
    if (w)
        w->deleteLater();
}

void MainWindow::buildMenus(MenuContext context)
{
    if (m_menus)
        m_menus(m_session, *this, menuContextName(context));
}

void MainWindow::setMenus(MenuContext context) { Forms::DBMCT(m_session, *this, menuContextName(context)); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closeAllowed)
        event->accept();
    else
        event->ignore();
}
