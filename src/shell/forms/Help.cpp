#include "shell/forms/Help.h"
#include "common/forms/Messages.h"
#include "shell/Session.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The help pages ship inside the program; a browser needs real files, so they are copied into the
// program folder (again whenever a shipped file differs) and opened there.
bool copyHelp(const QString& folder)
{
    QDirIterator it(QStringLiteral(":/help"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(folder).filePath(source.mid(QStringLiteral(":/help/").size()));
        QFile shipped(source);
        if (!shipped.open(QIODevice::ReadOnly))
            return false;
        const QByteArray content = shipped.readAll();
        QFile current(target);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == content)
            continue;
        current.close();
        QFile out(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(content) != content.size())
            return false;
    }
    return true;
}

} // namespace

namespace Help {

QDialog* showViewer(QWidget* parent)
{
    auto* viewer = new QDialog(parent, Qt::Window);
    viewer->setObjectName(QStringLiteral("helpviewer"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Brivo - Guida"));
    auto* page = new QTextBrowser(viewer);
    page->setObjectName(QStringLiteral("helppage"));
    page->setOpenExternalLinks(false);
    page->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    auto* close = new QPushButton(QStringLiteral("Alt+&X"), viewer);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiude la guida"));
    QObject::connect(close, &QPushButton::clicked, viewer, &QDialog::close);
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(page);
    layout->addWidget(close, 0, Qt::AlignRight);
    viewer->resize(900, 700);
    viewer->show();
    return viewer;
}

} // namespace Help

namespace Forms {

void openHelp(Session& session, QWidget* parent)
{
    const QString folder = QDir(session.programFolder()).filePath(QStringLiteral("help"));
    const QString page = QDir(folder).filePath(QStringLiteral("index.html"));
    // Without a browser, or when the pages cannot be written out, the program shows them itself.
    if (!copyHelp(folder) || !QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        Help::showViewer(parent);
}

} // namespace Forms
