/*
 * Builds the pieces the print dialogs share. A form calls dress, then buttons for its command row,
 * and hands that row back to addButton, addSheetButton or addPdfButton, which find their place by
 * counting the items buttons put there. Clicks come back through callbacks; runReport and savePdf
 * then do the slow work under a progress window and close it before the next dialog or message
 * appears.
 */
#include "reports/forms/PrintFormParts.h"

#include "common/forms/CommandButton.h"
#include "common/forms/FileChoice.h"
#include "common/forms/HiddenWindows.h"
#include "common/forms/InfoMsg.h"
#include "common/forms/Messages.h"
#include "reports/Report.h"
#include "reports/ReportPainter.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace PrintFormParts {

QLayout* buttons(QDialog* form, std::function<void(ReportOutput::Target)> run)
{
    auto* row = new QHBoxLayout;
    auto make = [&](const char* name, const char* caption, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), form);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(tip));
        // QDialog lets Enter press an auto-default button; switched off so that Enter in a field
        // does not start a preview or a print.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    QPushButton* preview = make("PreviewInfo", "Alt+&A", "Anteprima Stampa");
    QPushButton* print = make("PrintInfo", "Alt+&P", "Stampa");
    // The row now holds preview 0, print 1, stretch 2 and, once added, close 3. addButton and
    // addPdfButton rely on this order.
    row->addStretch();
    QPushButton* close = make("Command1", "Alt+&X", "Chiude");
    QObject::connect(close, &QPushButton::clicked, form, &QDialog::reject);
    // The callback is copied into each connection, since the buttons outlive this call. With the
    // form as context, the connections end when the form is destroyed.
    QObject::connect(preview, &QPushButton::clicked, form, [run] { run(ReportOutput::Target::Preview); });
    QObject::connect(print, &QPushButton::clicked, form, [run] { run(ReportOutput::Target::Printer); });
    return row;
}

QPushButton* addButton(QLayout* row, QDialog* form, const QString& name, const QString& caption, const QString& tip)
{
    QString text = caption;
    // The caption must have its key at index 4: "Alt+F" becomes "Alt+&F", which underlines F and
    // makes it the shortcut.
    text.insert(4, QLatin1Char('&'));
    auto* b = new QPushButton(text, form);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    // Before the stretch that keeps the close button at the right.
    auto* box = qobject_cast<QHBoxLayout*>(row);
    // The stretch is the last item but one: with four items the new button goes in at 2, and with
    // a PDF button already there (five items) at 3. A row that is no QHBoxLayout, or has fewer
    // than two items, gets the button at its end.
    const int stretch = box ? box->count() - 2 : -1;
    if (box && stretch >= 0)
        box->insertWidget(stretch, b);
    else
        row->addWidget(b);
    return b;
}

QPushButton* addSheetButton(QLayout* row, QDialog* form, const QString& tip, std::function<void()> exportSheet)
{
    QPushButton* sheet = addButton(row, form, QStringLiteral("ExportSheet"), QStringLiteral("Alt+F"), tip);
    QObject::connect(sheet, &QPushButton::clicked, form, [exportSheet] { exportSheet(); });
    return sheet;
}

void runReport(QDialog* form, ReportOutput::Target target, const std::function<Report()>& make, const QString& vrelease)
{
    // Lives until the function returns, so the other windows stay hidden during the preview or the
    // printer dialog too.
    HiddenWindows hidden;
    // Declared outside the block so that the report survives it, while the progress window is gone
    // before show opens a dialog.
    Report r;
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), vrelease, form);
        r = make();
    }
    ReportOutput::show(r, target, form, vrelease);
}

QPushButton* addPdfButton(QLayout* row, QDialog* form, std::function<void()> save)
{
    auto* pdf = Commands::button(form, QStringLiteral("SavePdf"), QLatin1Char('D'), QStringLiteral("Salva in PDF"));
    pdf->setAutoDefault(false);
    // Index 2 follows preview (0) and print (1), so this button also comes before those addButton
    // put there earlier.
    if (auto* box = qobject_cast<QBoxLayout*>(row))
        box->insertWidget(2, pdf);
    else
        row->addWidget(pdf);
    QObject::connect(pdf, &QPushButton::clicked, form, [save] { save(); });
    return pdf;
}

bool savePdf(QDialog* form,
    const Report& report,
    const QString& suggested,
    const QString& written,
    const QString& vrelease)
{
    const QString title = QStringLiteral("Messaggio per l'Utente");
    QString path
        = FileChoice::save(form, QStringLiteral("Salva in PDF"), suggested, QStringLiteral("Documenti PDF (*.pdf)"));
    // An empty path means the user cancelled: false, with no message.
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    Result<int> pages = 0;
    {
        InfoMsg::Scoped progress(QStringLiteral("Operazioni in corso ..."), vrelease, form);
        pages = ReportPainter::writePdf(report, path);
    }
    if (!pages) {
        Messages::failure(form,
            pages.error(),
            Messages::Icon::Exclamation,
            title,
            { QStringLiteral("Il PDF non è stato scritto."), pages.message() });
        return false;
    }
    Messages::show(form, Messages::Icon::Information, title, { written.arg(QDir::toNativeSeparators(path)) });
    return true;
}

QLabel* versionLabel(QDialog* form, const QString& text)
{
    auto* label = new QLabel(text, form);
    label->setObjectName(QStringLiteral("Version"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = label->font();
    // A 10-point font becomes 8.5 points.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

void dress(QDialog* form, const QString& objectName, const QString& caption)
{
    form->setObjectName(objectName);
    form->setWindowTitle(caption);
    form->setModal(true);
    // Replaces the whole set of flags, so buttons not named here are not asked for. Qt hides a
    // visible window when its flags change: call this before the form is shown.
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
}

void showRows(QTableView* grid, QAbstractItemModel* model)
{
    grid->setObjectName(QStringLiteral("Grid"));
    // The view does not take ownership; the model must be kept alive by its own parent.
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    // Six pixels of air around the text: a font 15 pixels high gives rows of 21.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

} // namespace PrintFormParts
