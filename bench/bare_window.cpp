// The floor of the start-up: a bare Qt main window with a menu bar, leaving as soon as it is first
// on screen, the way brivo leaves with BRIVO_EXIT_AT_FIRST_SHOW set.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <cstdlib>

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
    return app.exec();
}
