#pragma once

#include "roster/Workcard.h"

#include <QString>

#include <functional>

class Database;
class QWidget;

// What the roster card tells its user about another station's work on the same card: who stored it
// while this station was modifying it, and which of this station's stored cells a merge replaced.
namespace CardNotices {

// "ROSSI il 07-09-2019 09:05:00 AM (Stazione 2 - mario@pc-due)": who stored the card last, when, where.
QString whoStored(const Workcard::LastSave& last);

// The question of a confirm that another station's save made fail, offering the reload at once.
QString conflictQuestion(const Workcard::LastSave& last);
// The card being modified was deleted by another station meanwhile.
QString deletedMessage(const Workcard::LastSave& last);

// Tells the user, once per cell and per run of the program, the cells that this station had stored
// on that card and that another station replaced since with its own values when it merged its edit.
// `pageName` names the organisation of page 'A' or 'B'.
void tellMerges(QWidget* parent,
    const Database& db,
    int anno,
    int mese,
    const QString& station,
    const std::function<QString(char page)>& pageName);

// Where each contested cell is: "Note della scheda", or "<organisation>, <day>, <slot>".
QStringList contestedPlaces(const QVector<ContestedCell>& cells,
    const MonthLabels& labels,
    const QString& pageA,
    const QString& pageB);

} // namespace CardNotices
