/*
 * Imports the tables of the earlier version from a folder the user picks, then shows the outcome
 * in a modal report. The import runs on a background thread with its own database connection,
 * under a progress message. It is tried first without replacing anything; if the base already
 * holds data, it runs a second time with replacement once the user agrees. A run that fails ends
 * in a stop message instead of the report.
 */
#include "shell/forms/LegacyImportForm.h"

#include "access/UserAccounts.h"
#include "common/forms/CommandButton.h"
#include "common/forms/DecisionDialog.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "infobase/Database.h"
#include "shell/LegacySite.h"
#include "shell/Session.h"
#include "common/forms/FolderChoice.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

LegacyReportDialog::LegacyReportDialog(const QStringList& lines, bool stored, const QString& vrelease, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("legacyreport"));
    setWindowTitle(QStringLiteral("Importazione dalla Versione Precedente"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(stored ? QStringLiteral("Le tabelle della versione precedente sono state importate.")
                                      : QStringLiteral("Nulla è stato importato: alcuni record sono stati rifiutati."),
        this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("report"));
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
    m_text->setMinimumSize(760, 260);
    layout->addWidget(m_text);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(vrelease, this));
    bottom->addStretch();
    QPushButton* close
        = Commands::button(this, QStringLiteral("esci"), QLatin1Char('X'), QStringLiteral("Chiude il resoconto"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

QString LegacyReportDialog::text() const { return m_text->toPlainText(); }

namespace Forms {

void runLegacyImport(Session& session, QWidget* parent)
{
    // This tests the user name, whereas the menu offers the command by role, so both must match
    // for the import to start.
    if (session.gs_username != UserAccounts::kAdministrator) {
        Messages::stop(parent, QStringLiteral("Operazione riservata all'utente AMMINISTRATORE."));
        return;
    }
    const QString folder = FolderChoice::choose(
        parent, QStringLiteral("Cartella delle Tabelle della Versione Precedente"), QDir::homePath());
    if (folder.isEmpty())
        return;
    // Copied here so that the worker opens its connection without touching the session.
    const Location location = session.infoBase()->location();
    auto attempt = [&](bool replace) {
        // Empty until the worker fills it, with either the connection error or the result of the
        // import.
        std::optional<Result<LegacySite::Report>> outcome;
        InfoMsg::runInBackground(QStringLiteral("Importazione dalla Versione Precedente in corso ..."),
            session.vrelease,
            parent,
            [&](const InfoMsg::Progress& progress) {
                // A connection of this thread's own: the session's belong to the window's thread.
                auto db = Database::openInfoBase(location, Database::Open::Existing, QStringLiteral("legacy-import"));
                if (!db) {
                    outcome.emplace(db.error());
                    return;
                }
                LegacySite::ImportOptions options;
                options.replace = replace;
                options.progress = progress;
                outcome.emplace(LegacySite::importFolder(*db.value(), folder, options));
            });
        // Both paths of the worker fill the optional, so it can be dereferenced here. This relies
        // on runInBackground returning after the work has ended, as the worker writes to locals by
        // reference.
        return std::move(*outcome);
    };
    Result<LegacySite::Report> report = attempt(false);
    // The refusal is recognised by its text, so importFolder must return exactly this constant as
    // its message. Any other error skips the question and reaches the stop message below.
    if (!report && report.message() == LegacySite::kNotEmpty) {
        if (DecisionDialog::ask(parent,
                LegacySite::kNotEmpty + QStringLiteral("\nSostituirli con quelli della versione precedente  ? "))
            != Answer::Success)
            return;
        report = attempt(true);
    }
    if (!report) {
        Messages::stop(parent, report.error());
        return;
    }
    // A result without error can still mean that nothing was imported: with stored false the
    // heading says that records were refused.
    LegacyReportDialog dialog(report->lines(), report->stored, session.vrelease, parent);
    dialog.exec();
}

} // namespace Forms
