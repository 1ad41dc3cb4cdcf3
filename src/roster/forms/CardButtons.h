#pragma once

#include "roster/Workcard.h"

#include <QStyle>

class QPushButton;
class QWidget;
class Session;

// The command column of the roster card: "Alt+X" captions with X as the access key, pictures from
// the site's picture folder when it keeps them there, else the style's own.
namespace CardButtons {

void setCaption(QPushButton* button, const QString& caption);
void setPicture(QPushButton* button, const Session& session, const QString& name, QStyle::StandardPixmap fallback);
QPushButton* make(QWidget* parent,
    const Session& session,
    const char* name,
    const char* caption,
    const char* tip,
    QStyle::StandardPixmap icon);
// The pair at the column's foot: previous/next card on view, confirm/annul in the edit modes.
void showEnds(QPushButton* previous, QPushButton* next, const Session& session, Workcard::Mode mode);

} // namespace CardButtons
