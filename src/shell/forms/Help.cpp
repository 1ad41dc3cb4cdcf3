#include "shell/forms/Help.h"

#include "shell/Session.h"

#include <QDialog>
#include <QHash>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Forms by their object name, to the section of the page that tells of them. Dialogs not named
// here (a question, a message) take the section of the form under them.
const QHash<QString, QString>& sections()
{
    static const QHash<QString, QString> all = {
        { QStringLiteral("brivo"), QStringLiteral("menu") }, // the main window: its menus
        { QStringLiteral("access"), QStringLiteral("avvio") },
        { QStringLiteral("sets"), QStringLiteral("avvio") },
        { QStringLiteral("topgate"), QStringLiteral("avvio") },
        { QStringLiteral("primoavvio"), QStringLiteral("primo-avvio") },
        { QStringLiteral("nuovabase"), QStringLiteral("primo-avvio") },
        { QStringLiteral("basesistente"), QStringLiteral("primo-avvio") },
        { QStringLiteral("basedemo"), QStringLiteral("primo-avvio") },
        { QStringLiteral("login"), QStringLiteral("accesso") },
        { QStringLiteral("keychange"), QStringLiteral("accesso") },
        { QStringLiteral("ucm_workcard"), QStringLiteral("scheda") },
        { QStringLiteral("storia"), QStringLiteral("storia") },
        { QStringLiteral("verifica"), QStringLiteral("visione") },
        { QStringLiteral("contesi"), QStringLiteral("creare") },
        { QStringLiteral("usm_lmh"), QStringLiteral("festivita") },
        { QStringLiteral("ucm_employee"), QStringLiteral("turnisti") },
        { QStringLiteral("fis_employee"), QStringLiteral("turnisti") },
        { QStringLiteral("p01_worksheet"), QStringLiteral("stampe") },
        { QStringLiteral("p02_turnisti"), QStringLiteral("stampe") },
        { QStringLiteral("s01_status"), QStringLiteral("stampe") },
        { QStringLiteral("s02_turnista"), QStringLiteral("turni-turnista") },
        { QStringLiteral("s02_ledger"), QStringLiteral("registro") },
        { QStringLiteral("users"), QStringLiteral("utenti") },
        { QStringLiteral("logauth"), QStringLiteral("utenti") },
        { QStringLiteral("gsets"), QStringLiteral("opzioni") },
        { QStringLiteral("calendar"), QStringLiteral("utilita") },
        { QStringLiteral("Calculator"), QStringLiteral("utilita") },
        { QStringLiteral("endwork"), QStringLiteral("fine") },
        { QStringLiteral("sigillum"), QStringLiteral("versioni") },
    };
    return all;
}

QUrl pageAt(const QString& section)
{
    QUrl url(QStringLiteral("qrc:/help/index.html"));
    if (!section.isEmpty())
        url.setFragment(section);
    return url;
}

} // namespace

namespace Help {

QDialog* showViewer(QWidget* parent, const QString& section)
{
    QDialog* viewer = nullptr;
    if (parent)
        viewer = parent->findChild<QDialog*>(QStringLiteral("helpviewer"), Qt::FindDirectChildrenOnly);
    if (!viewer) {
        viewer = new QDialog(parent, Qt::Window);
        viewer->setObjectName(QStringLiteral("helpviewer"));
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setWindowTitle(QStringLiteral("Brivo - Guida"));
        auto* page = new QTextBrowser(viewer);
        page->setObjectName(QStringLiteral("helppage"));
        page->setOpenExternalLinks(false);
        auto* close = new QPushButton(QStringLiteral("Alt+&X"), viewer);
        close->setObjectName(QStringLiteral("close"));
        close->setToolTip(QStringLiteral("Chiude la guida"));
        QObject::connect(close, &QPushButton::clicked, viewer, &QDialog::close);
        auto* layout = new QVBoxLayout(viewer);
        layout->addWidget(page);
        layout->addWidget(close, 0, Qt::AlignRight);
        viewer->resize(900, 700);
    }
    auto* page = viewer->findChild<QTextBrowser*>(QStringLiteral("helppage"));
    viewer->show();
    page->setSource(pageAt(section));
    // The page is laid out once the window is shown: the section is found again then.
    if (!section.isEmpty())
        page->scrollToAnchor(section);
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

QString sectionFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto found = sections().constFind(w->objectName());
        if (found != sections().constEnd())
            return found.value();
    }
    return {};
}

QDialog* showFor(QWidget* focus)
{
    if (!focus)
        return nullptr;
    QWidget* window = focus->window();
    // A menu or a drop-down list goes when the help comes: the help belongs to the window under it.
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    // F1 on the help itself stays where the reader is.
    if (window->objectName() == QLatin1String("helpviewer"))
        return qobject_cast<QDialog*>(window);
    return showViewer(window, sectionFor(focus));
}

} // namespace Help

namespace Forms {

// Always the program's own viewer: a desktop's handler for HTML files may be a text editor.
void openHelp(Session&, QWidget* parent) { Help::showViewer(parent); }

} // namespace Forms
