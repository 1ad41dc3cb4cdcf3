/*
 * Shows message boxes, or hands them to a recorder. The stop() and failure() calls all end in
 * show(), so the one test for a recorder there covers them too. Failures are logged whether or not
 * a recorder is set.
 */
#include "common/forms/Messages.h"

#include "common/Log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace {
Messages::Recorder& recorder()
{
    static Messages::Recorder r;
    return r;
}
} // namespace

namespace Messages {

void setRecorder(Recorder r) { recorder() = std::move(r); }

int titleWidth(const QString& title)
{
    // Title bars use a bold face on most desktops; the window's icon and its buttons take the rest.
    QFont font = QApplication::font();
    font.setBold(true);
    // A title 110 pixels wide gives 110 + 140 = 250.
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

void failure(QWidget* parent, const Error& error, Icon icon, const QString& title, const QStringList& lines)
{
    // Logged first, because show() blocks until the user closes the box.
    logFailure(error, lcForms());
    show(parent, icon, title, lines.isEmpty() ? QStringList { error.message } : lines);
}

void stop(QWidget* parent, const QString& text, const QString& title)
{
    // Wrapped in an Error of kind Refused with an empty cause, so a plain text takes the same path
    // through the log as a real failure.
    failure(parent, makeError(ErrorKind::Refused, text), Icon::Stop, title);
}

void show(QWidget* parent, Icon icon, const QString& title, const QStringList& lines)
{
    // An empty function tests false, so setRecorder({}) brings the real boxes back.
    if (recorder()) {
        recorder()(Shown { icon, title, lines });
        return;
    }
    QMessageBox::Icon qicon = QMessageBox::Information;
    switch (icon) {
    case Icon::Stop:
        qicon = QMessageBox::Critical;
        break;
    case Icon::Exclamation:
        qicon = QMessageBox::Warning;
        break;
    case Icon::Information:
        qicon = QMessageBox::Information;
        break;
    case Icon::Question:
        qicon = QMessageBox::Question;
        break;
    }
    QMessageBox box(qicon, title, lines.join(QLatin1Char('\n')), QMessageBox::Ok, parent);
    // A fixed caption, whatever text the platform or a translation would give the button.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("OK"));
    // A short text makes a narrow box whose title bar cuts "ATTENZIONE !!!": keep the title whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(),
            0,
            1,
            grid->columnCount());
    box.exec();
}

} // namespace Messages
