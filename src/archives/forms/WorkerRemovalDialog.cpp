#include "archives/forms/WorkerRemovalDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WorkerRemovalDialog::WorkerRemovalDialog(const QString& text, bool canExclude, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("eliminaturnista"));
    setWindowTitle(QStringLiteral("ATTENZIONE !!!"));
    setModal(true);

    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setMinimumWidth(message->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 64);

    const auto button = [this](const char* name, const QString& caption, const QString& tip, Choice choice) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            done(choice == Choice::Keep ? QDialog::Rejected : QDialog::Accepted);
        });
        return b;
    };
    auto* remove
        = button("confirm", QStringLiteral("Alt+&X  Elimina"), QStringLiteral("Elimina il turnista"), Choice::Delete);
    auto* exclude = button("exclude",
        QStringLiteral("Alt+&E  Escludi"),
        QStringLiteral("Esclude dai Turni: resta nell'archivio e nelle schede, non entra nelle generazioni"),
        Choice::Exclude);
    exclude->setVisible(canExclude);
    auto* keep = button("cancel", QStringLiteral("Alt+&A  Annulla"), QStringLiteral("Annulla"), Choice::Keep);
    keep->setDefault(true); // Enter alone never deletes

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(exclude);
    buttons->addWidget(keep);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    keep->setFocus();
}

void WorkerRemovalDialog::reject()
{
    m_choice = Choice::Keep;
    QDialog::reject();
}

WorkerRemovalDialog::Choice WorkerRemovalDialog::ask(QWidget* parent, const QString& text, bool canExclude)
{
    WorkerRemovalDialog dialog(text, canExclude, parent);
    dialog.exec();
    return dialog.choice();
}
