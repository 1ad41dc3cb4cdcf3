#include "shell/Session.h"
#include "shell/forms/FormRegistry.h"
#include "shell/forms/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace Forms {

// The help page ships inside the program; the browser needs a real file, so it is copied into
// the program folder (again whenever the shipped page differs) and opened there.
void openHelp(Session& session, QWidget* parent)
{
    const QString folder = QDir(session.programFolder()).filePath(QStringLiteral("help"));
    const QString target = QDir(folder).filePath(QStringLiteral("index.html"));
    QFile shipped(QStringLiteral(":/help/index.html"));
    QByteArray page;
    if (shipped.open(QIODevice::ReadOnly))
        page = shipped.readAll();
    QFile current(target);
    const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == page;
    current.close();
    if (!same) {
        QFile out(target);
        if (page.isEmpty() || !QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(page) != page.size()) {
            Messages::show(parent, Messages::Icon::Exclamation, QStringLiteral("Messaggio per l'Utente"),
                           {QStringLiteral("Impossibile preparare la pagina di aiuto in"), QDir::toNativeSeparators(target)});
            return;
        }
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(target)))
        Messages::show(parent, Messages::Icon::Information, QStringLiteral("Messaggio per l'Utente"),
                       {QStringLiteral("Nessun programma di navigazione disponibile. La pagina di aiuto è in:"),
                        QDir::toNativeSeparators(target)});
}

} // namespace Forms
