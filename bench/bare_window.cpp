// The floor of the start-up: a bare Qt main window with a menu bar, leaving as soon as it is first
// on screen, the way brivo leaves with BRIVO_EXIT_AT_FIRST_SHOW set. With --login it also checks a
// password as a login does (Argon2id at the program's costs) while its window is up: the floor of
// the program's peak through the login.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <sodium.h>

#include <cstdlib>
#include <cstring>

namespace {
class FirstShowExit : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()
            && qobject_cast<QWindow*>(watched)->isExposed()) {
            // Delivered from here, so that the window is painted before the program leaves.
            qApp->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            std::_Exit(0);
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstShowExit firstShowExit;
    app.installEventFilter(&firstShowExit);
    QMainWindow window;
    for (const char* name : { "File", "Archivi", "Stampe", "Utente", "?" }) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(name));
        menu->addAction(QStringLiteral("Voce uno"));
        menu->addAction(QStringLiteral("Voce due"));
    }
    window.setWindowTitle(QStringLiteral("Finestra"));
    window.showMaximized();
    if (argc > 1 && std::strcmp(argv[1], "--login") == 0) {
        char stored[crypto_pwhash_STRBYTES];
        const char password[] = "BENCH";
        // 2 passes over 19 MiB, as the program's password hash.
        if (sodium_init() < 0 || crypto_pwhash_str(stored, password, sizeof password - 1, 2, 19u * 1024u * 1024u) != 0)
            return 1;
    }
    return app.exec();
}
