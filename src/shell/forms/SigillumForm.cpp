/*
 * Builds and runs the modal about form: product and program name, a read-only text made of the
 * disclaimer and two contact lines, and buttons for version information and closing. The contact
 * lines are read from the program folder's settings file while the form is built, so a change
 * there shows the next time it is opened. runSigillum() is the entry point for the menu and
 * returns once the form is closed.
 */
#include "shell/forms/SigillumForm.h"

#include "common/forms/Messages.h"
#include "shell/ProgramInfo.h"
#include "shell/Session.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

SigillumForm::SigillumForm(Session& session, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("sigillum"));
    setWindowTitle(QStringLiteral("  Sigillum"));
    setModal(true);

    auto* product = new QLabel(QStringLiteral("Ardesco"), this);
    product->setObjectName(QStringLiteral("product"));
    QFont pf = product->font();
    pf.setBold(true);
    // Sizes are multiples of the label's own font, so they follow the desktop setting: from 10
    // points this title becomes 14 and the program name below 22.
    pf.setPointSizeF(pf.pointSizeF() * 1.4);
    product->setFont(pf);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/brivo/brivo.png")));
    auto* name = new QLabel(QStringLiteral("Brivo"), this);
    name->setObjectName(QStringLiteral("name"));
    QFont nf = name->font();
    nf.setBold(true);
    nf.setPointSizeF(nf.pointSizeF() * 2.2);
    name->setFont(nf);

    auto* description = new QPlainTextEdit(this);
    description->setObjectName(QStringLiteral("description"));
    description->setReadOnly(true);
    // With both scroll bars off nothing shows that text continues below the edge, so the minimum
    // size set further down has to hold all of it. Check that size again after lengthening the
    // disclaimer or the contact lines.
    description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description->setPlainText(
        disclaimer() + QStringLiteral("\n\n") + contactLines(session.programFolder()).join(QLatin1Char('\n')));
    description->setMinimumSize(470, 300);

    // The ampersand makes X the access key, so the caption names the very key that presses the
    // button; the other button does the same with I.
    auto* close = new QPushButton(QStringLiteral("Alt+&X"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setToolTip(QStringLiteral("Chiude"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* about = new QPushButton(QStringLiteral("Alt+&I"), this);
    about->setObjectName(QStringLiteral("informazioni"));
    about->setToolTip(QStringLiteral("Informazioni: versioni del programma, dello schema, di Qt e di SQLite"));
    connect(about, &QPushButton::clicked, this, [this] {
        // The parent is this form rather than the main window, so the box belongs to a dialog that
        // itself stays on top.
        Messages::show(this,
            Messages::Icon::Information,
            QStringLiteral("Informazioni"),
            ProgramInfo::versionLines(QStringLiteral("Brivo")));
    });

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(name);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(about);
    bottom->addStretch();
    bottom->addWidget(close);
    // Adding the two rows to this layout gives them their owner; the widgets already belong to the
    // form.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addLayout(top);
    layout->addWidget(description);
    layout->addLayout(bottom);
}

QString SigillumForm::disclaimer()
{
    return QStringLiteral(
        "Brivo è un programma per la pianificazione dei turni mensili di un piccolo gruppo di turnisti "
        "al servizio di due organizzazioni.\n\n"
        "Il programma è fornito così com'è, senza alcuna garanzia, espressa o implicita, di funzionamento "
        "o di idoneità a uno scopo particolare.\n\n"
        "L'autore non risponde di alcun danno causato, direttamente o indirettamente, dall'uso del "
        "programma o dall'impossibilità di usarlo.\n\n"
        "Osservazioni, segnalazioni di errori e suggerimenti sono graditi: scrivete all'autore.");
}

QStringList SigillumForm::contactLines(const QString& programFolder)
{
    // Each line falls back to its own default when the file or its key is missing, but a key
    // present with no value gives an empty line. A value containing a comma must be quoted in the
    // file: QSettings otherwise reads it as a list, and toString() on a list of several items is
    // empty.
    QSettings settings(QDir(programFolder).filePath(QStringLiteral("brivo.ini")), QSettings::IniFormat);
    return {
        settings.value(QStringLiteral("sigillum/contatto1"), QStringLiteral("Posta: assistenza@brivo.example"))
            .toString(),
        settings.value(QStringLiteral("sigillum/contatto2"), QStringLiteral("Sito: https://brivo.example")).toString()
    };
}

namespace Forms {
void runSigillum(Session& session, QWidget* parent)
{
    SigillumForm form(session, parent);
    form.exec();
}
} // namespace Forms
