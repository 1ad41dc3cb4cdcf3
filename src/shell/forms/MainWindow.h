#pragma once

#include <QMainWindow>

#include <functional>

class Session;

// The main window: title, icon, background, the menu bar of the session's role, and the manager
// form (the roster card) as central widget. Releasing the manager form ends the main loop's wait;
// the loop then rebuilds the menu bar and opens a fresh manager form.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(Session& session, QWidget* parent = nullptr);

    Session& session() const { return m_session; }

    using ManagerFactory = std::function<QWidget*(Session&, MainWindow&)>;
    using MenuBuilder = std::function<void(Session&, MainWindow&, const QString& context)>;
    void setManagerFactory(ManagerFactory f) { m_factory = std::move(f); }
    void setMenuBuilder(MenuBuilder b) { m_menus = std::move(b); }

    // One pass of the main loop: manager field, menu bar for "BASE_CONTEXT", a new manager form.
    void startMainLoop();
    // Releases the manager form; the main loop brings a fresh one back as soon as control returns
    // to the event loop (after the command that released it has finished).
    void releaseManager();
    QWidget* manager() const { return m_manager; }
    void buildMenus(const QString& context);
    // The menu bar for a context as a form over this window asks for it (DBMCT), whatever builder
    // the main loop was given.
    void setMenus(const QString& context);
    // The context of the menu bar in force ("BASE_CONTEXT" while a card is viewed, "BASE_BASE" while
    // a record is changed); DBMCT keeps it, Ctrl+F6 puts that bar back.
    const QString& menuContext() const { return m_menuContext; }
    void setMenuContext(const QString& context) { m_menuContext = context; }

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
    QString m_menuContext = QStringLiteral("BASE_CONTEXT");
    bool m_closeAllowed = false;
    bool m_passPending = false;
};
