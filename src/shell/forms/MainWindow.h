#pragma once

#include <QMainWindow>

#include <functional>
#include <optional>

class Session;

// The contexts of the menu bar (DBMCT): "BASE_CONTEXT" while a card is viewed, "BASE_BASE" while
// a record is changed, "NULL" the single pad of a practice being loaded.
enum class MenuContext { Viewing, Editing, Null };
// The context's name as DBMCT takes it, and the context of a name (none for an unknown one).
QString menuContextName(MenuContext context);
std::optional<MenuContext> menuContextNamed(const QString& name);

// The main window: title, icon, background, the menu bar of the session's role, and the manager
// form (the roster card) as central widget. Releasing the manager form ends the main loop's wait;
// the loop then rebuilds the menu bar and opens a fresh manager form.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(Session& session, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() const { return m_session; }

    using ManagerFactory = std::function<QWidget*(Session&, MainWindow&)>;
    using MenuBuilder = std::function<void(Session&, MainWindow&, const QString& context)>;
    void setManagerFactory(ManagerFactory f) { m_factory = std::move(f); }
    void setMenuBuilder(MenuBuilder b) { m_menus = std::move(b); }

    // One pass of the main loop: manager field, menu bar for viewing, a new manager form.
    void startMainLoop();
    // Releases the manager form; the main loop brings a fresh one back as soon as control returns
    // to the event loop (after the command that released it has finished).
    void releaseManager();
    QWidget* manager() const { return m_manager; }
    void buildMenus(MenuContext context);
    // The menu bar for a context as a form over this window asks for it (DBMCT), whatever builder
    // the main loop was given.
    void setMenus(MenuContext context);
    // The context of the menu bar in force; DBMCT keeps it, Ctrl+F6 puts that bar back.
    MenuContext menuContext() const { return m_menuContext; }
    void setMenuContext(MenuContext context) { m_menuContext = context; }

    void allowClose() { m_closeAllowed = true; }
    bool closeAllowed() const { return m_closeAllowed; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void mainLoopPass();

    Session& m_session;
    ManagerFactory m_factory;
    MenuBuilder m_menus;
    QWidget* m_manager = nullptr;
    MenuContext m_menuContext = MenuContext::Viewing;
    bool m_closeAllowed = false;
    bool m_passPending = false;
};
