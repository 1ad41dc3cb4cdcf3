/*
 * Makes the card's command buttons and changes their look with the card's mode. make() gives a new
 * button its caption, tip and style icon; showEnds() later turns the same two buttons from
 * previous/next into confirm/annul and back. Both go through setCaption() and setPicture(), and
 * the latter keeps the name of the picture last set in the button's "picture" property.
 */
#include "roster/forms/CardButtons.h"

#include "shell/Session.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPushButton>

namespace CardButtons {

// Position 4 is just after "Alt+", so "Alt+P" becomes "Alt+&P" and Qt makes Alt+P the button's
// shortcut. The caption must therefore begin with four characters before its key.
void setCaption(QPushButton* b, const QString& caption)
{
    QString text = caption;
    text.insert(4, QLatin1Char('&'));
    if (b->text() != text)
        b->setText(text);
}

void setPicture(QPushButton* b, const Session& s, const QString& name, QStyle::StandardPixmap fallback)
{
    if (!name.isEmpty() && b->property("picture").toString() == name)
        return; // pictures are read from disk: only when they change
    // The form is built afresh at every reopening: each icon is decoded once per session, not per build.
    static QHash<QString, QIcon> cache;
    const QString file = s.gs_imago + name;
    const QFileInfo picture(file);
    const bool fromFolder = !name.isEmpty() && picture.exists();
    // The file's time is part of the key, so a picture replaced on disk is decoded anew for a new
    // button. Style icons are told apart by style object and icon number.
    const QString key = fromFolder
        ? file + QLatin1Char('|') + QString::number(picture.lastModified().toMSecsSinceEpoch())
        : QStringLiteral("style|%1|%2").arg(quintptr(b->style())).arg(int(fallback));
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, fromFolder ? QIcon(file) : b->style()->standardIcon(fallback));
    b->setIcon(*it);
    // The name is remembered even when the fallback was used, so a missing file is not looked for
    // again on this button.
    b->setProperty("picture", name);
}

QPushButton* make(QWidget* parent,
    const Session& session,
    const char* name,
    const char* caption,
    const char* tip,
    QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    setCaption(b, QString::fromLatin1(caption));
    b->setToolTip(QString::fromUtf8(tip));
    // An empty name skips the folder and takes the style's icon.
    setPicture(b, session, QString(), icon);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Alt+M")) + 44);
    return b;
}

void showEnds(QPushButton* previous, QPushButton* next, const Session& session, Workcard::Mode mode)
{
    if (mode == Workcard::Mode::Looking) {
        setCaption(previous, QStringLiteral("Alt+P"));
        setPicture(previous, session, QStringLiteral("ALEFT.BMP"), QStyle::SP_ArrowLeft);
        previous->setToolTip(QStringLiteral("Precedente"));
        setCaption(next, QStringLiteral("Alt+S"));
        setPicture(next, session, QStringLiteral("ARIGHT.BMP"), QStyle::SP_ArrowRight);
        next->setToolTip(QStringLiteral("Successivo"));
        return;
    }
    setCaption(previous, QStringLiteral("Alt+C"));
    setPicture(previous, session, QStringLiteral("A_SAVE1.BMP"), QStyle::SP_DialogSaveButton);
    // Any mode other than Looking and Editing gets the tip for registering a new card.
    previous->setToolTip(
        mode == Workcard::Mode::Editing ? QStringLiteral("Conferma Modifiche") : QStringLiteral("Conferma e Registra"));
    setCaption(next, QStringLiteral("Alt+A"));
    setPicture(next, session, QStringLiteral("A_EXIT1.BMP"), QStyle::SP_DialogCancelButton);
    next->setToolTip(QStringLiteral("Annulla"));
}

} // namespace CardButtons
