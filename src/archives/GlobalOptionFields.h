#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <QVector>

class GlobalOptions;
class Record;

// Every field of the global options that the options form edits, with the label and the rules the
// form gives it, so that a command can list and set them as the form does: names of up to 60
// characters, shift values of up to eight integer digits and two decimals, times of day, the most
// nights in a row (1 to 31), the kinds of absence that keep a worker off the card, who may close a
// month, and the planner's switch and numbers (a stored 0 stands for the number's default).
namespace GlobalOptionFields {

enum class Kind { Name, Value, Time, Nights, AwayKinds, Closing, Flag, Count };

struct Option
{
    QString name; // the gmemory field
    QString label; // as the form shows it, with the group it stands in
    Kind kind = Kind::Name;
    // A Count: the numbers the form takes, and the one a stored 0 means.
    int low = 0, high = 0, fallback = 0;
};

// In the form's order.
const QVector<Option>& all();
const Option* find(const QString& name); // nullptr for a field the form does not edit

// A Count's value: the stored one within its range, its default when none is stored.
int count(const Record& gmemory, const Option& field);

// The field's value as the form shows it: a name as it stands, a value with two decimals ("6.50",
// "0.00"), a time "HH:mm" (the usual one when none is set), the nights, the kinds joined by ", ", a
// switch "sì" or "no", a count (its default when none is set).
QString shown(const Record& gmemory, const Option& field);

// Sets a field from a text as the form would take it; ErrorKind::Invalid with an Italian message
// for a text the form does not accept. A time is "8:00", "08:00" or "08.00"; a value takes ',' or
// '.' before the decimals; the kinds are descriptions or their numbers (2..13) between commas, "-"
// for none; who closes a month is one of closingChoices() or its number (0, 1); a switch "sì", "si",
// "1" or "no", "0".
Result<void> set(GlobalOptions& options, const Option& field, const QString& text);

// "Chiusura dei Mesi": the choices in the order of their stored numbers.
const QStringList& closingChoices();
// Who closes the months is the administrator's to say: a user with the modify right would otherwise
// grant it to himself.
bool administratorOnly(const Option& field);
inline const QString kAdministratorOnly
    = QStringLiteral("Chiusura dei Mesi: solo l'utente AMMINISTRATORE decide chi chiude i mesi.");

} // namespace GlobalOptionFields
