/*
 * Shows a message as a modal box with a single OK button, or hands it to a recorder when one is
 * set. With a recorder no box opens and show() returns at once; otherwise it blocks until the user
 * answers.
 */
#include "shell/forms/Messages.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {
Messages::Recorder& recorder()
{
    static Messages::Recorder r;
    return r;
}
} // namespace

namespace Messages {

void setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

void show(QWidget* parent, Icon icon, const QString& title, const QStringList& lines)
{
    if (recorder()) {
        recorder()(Shown{icon, title, lines});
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
    // The label is set by hand so that it reads the same whatever translation Qt has loaded.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("OK"));
    box.exec();
}

} // namespace Messages
