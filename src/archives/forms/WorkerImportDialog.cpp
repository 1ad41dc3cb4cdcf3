#include "archives/forms/WorkerImportDialog.h"

#include "access/Rights.h"
#include "archives/EmployeeRegistry.h"
#include "archives/HolidayArchive.h"
#include "common/forms/CommandButton.h"
#include "common/forms/FileChoice.h"
#include "common/forms/Messages.h"
#include "infobase/Cursor.h"
#include "shell/Session.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

WorkerImportDialog::WorkerImportDialog(Session& session,
    EmployeeRegistry& registry,
    const QString& file,
    QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_registry(registry)
{
    setObjectName(QStringLiteral("importaturnisti"));
    setWindowTitle(QStringLiteral("Importa Turnisti da %1").arg(QFileInfo(file).fileName()));
    auto cells = WorkerInput::readSheet(file);
    Cursor* options = session.table(Table::gmemory);
    const QString orgaA = options && !options->eof() ? options->trimmed(Field::orga) : QString();
    const QString orgaB = options && !options->eof() ? options->trimmed(Field::orga01) : QString();
    if (cells)
        m_check = WorkerInput::checkSheet(registry, cells.value(), orgaA, orgaB);
    else
        m_check.refused << cells.message();

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(m_check.refused.isEmpty()
            ? QStringLiteral("Turnisti da importare: %1. Confermare per registrarli.").arg(m_check.rows.size())
            : QStringLiteral("Il foglio ha valori che il registro non accetta: nulla sarà registrato."),
        this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    const QString nameA = orgaA.isEmpty() ? QStringLiteral("A") : orgaA;
    const QString nameB = orgaB.isEmpty() ? QStringLiteral("B") : orgaB;
    m_table = new QTableWidget(int(m_check.rows.size()), 8, this);
    m_table->setObjectName(QStringLiteral("anteprima"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Riga"),
        QStringLiteral("Cognome"),
        QStringLiteral("Nome"),
        QStringLiteral("Escludi"),
        QStringLiteral("Turni Fissi %1").arg(nameA),
        QStringLiteral("Turni Fissi %1").arg(nameB),
        QStringLiteral("Rotazione"),
        QStringLiteral("Limiti") });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < m_check.rows.size(); ++r) {
        const WorkerInput::SheetRow& row = m_check.rows.at(r);
        auto week = [&](int org) {
            QStringList days;
            for (int d = 1; d <= 7; ++d) {
                const QString t = row.values.value(WeeklyPattern::field(org, d)).toString().trimmed();
                days << (t.isEmpty() ? QStringLiteral("-") : t);
            }
            return days.join(QStringLiteral(" | "));
        };
        const QStringList cells { QString::number(row.row),
            row.values.value(Field::tcognome).toString(),
            row.values.value(Field::tnome).toString(),
            row.values.value(Field::escludi).toLongLong() ? QStringLiteral("Sì") : QString(),
            week(0),
            week(1),
            row.rotation.weeks() > 1 ? QStringLiteral("%1 settimane dal %2")
                                           .arg(row.rotation.weeks())
                                           .arg(HolidayArchive::dateText(row.rotation.start))
                                     : QString(),
            WorkerInput::limitSummary(row.limit, orgaA, orgaB) };
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // As wide as the columns need, within a laptop's screen.
    int wide = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_table->columnCount(); ++c)
        wide += m_table->horizontalHeader()->sectionSize(c);
    m_table->setMinimumSize(std::clamp(wide, 900, 1300), 220);
    layout->addWidget(m_table);

    if (!m_check.refused.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("Valori rifiutati:"), this);
        layout->addWidget(label);
        m_refused = new QPlainTextEdit(this);
        m_refused->setObjectName(QStringLiteral("rifiutati"));
        m_refused->setReadOnly(true);
        m_refused->setPlainText(m_check.refused.join(QLatin1Char('\n')));
        m_refused->setMaximumHeight(140);
        layout->addWidget(m_refused);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(session.vrelease, this));
    bottom->addStretch();
    m_confirm = Commands::button(
        this, QStringLiteral("Conferma"), QLatin1Char('C'), QStringLiteral("Registra i turnisti del foglio"));
    m_confirm->setEnabled(m_check.refused.isEmpty() && !m_check.rows.isEmpty() && registry.mayNew);
    QPushButton* cancel = Commands::button(
        this, QStringLiteral("Annulla"), QLatin1Char('X'), QStringLiteral("Chiude senza registrare"));
    connect(m_confirm, &QPushButton::clicked, this, &WorkerImportDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_confirm);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

void WorkerImportDialog::confirm()
{
    auto stored = WorkerInput::store(m_registry, m_check.rows);
    if (!stored) {
        Messages::failure(this,
            stored.error(),
            Messages::Icon::Exclamation,
            QStringLiteral("Messaggio per l'Utente"),
            { QStringLiteral("Registrazione dei turnisti non completata."), stored.message() });
        return;
    }
    m_stored = stored.value();
    accept();
}

namespace Forms {

int runWorkerImport(Session& session, EmployeeRegistry& registry, QWidget* parent)
{
    if (!registry.mayNew) {
        Messages::stop(parent, Rights::refusal(session.gs_username, 1));
        return 0;
    }
    const QString file = FileChoice::open(
        parent, QStringLiteral("Importa Turnisti"), QStringLiteral("Fogli di calcolo (*.xlsx *.csv)"));
    if (file.isEmpty())
        return 0;
    WorkerImportDialog dialog(session, registry, file, parent);
    dialog.exec();
    return dialog.storedCount();
}

} // namespace Forms
