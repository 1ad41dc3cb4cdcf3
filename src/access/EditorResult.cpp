/*
 * Converts the user editor's result to and from one text of fixed length, in which each field has
 * its own position. encode and decode must agree on every position and on the day format.
 */
#include "access/EditorResult.h"

namespace {
const QString kDayFormat = QStringLiteral("dd-MM-yyyy");
}

QString EditorResult::dayText(const QDate& d)
{
    // An invalid date becomes ten blanks, the width of "dd-MM-yyyy", which decode reads back as an
    // invalid date.
    return d.isValid() ? d.toString(kDayFormat) : QString(10, QLatin1Char(' '));
}

QString EditorResult::encode() const
{
    FixedText t(kLength);
    t.put(42, outcomeChar(outcome));
    // Without confirmation only the outcome at position 42 is written.
    if (outcome != ResultOutcome::Confirmed)
        return t.text();
    t.put(1, 20, code.trimmed().toUpper());
    t.put(21, 20, password);
    t.put(43, 6, rights.left(6));
    t.put(61, 39, role.trimmed());
    t.put(120, 10, sigla.trimmed());
    t.put(130, 10, dayText(vdal));
    t.put(140, 10, dayText(val));
    t.put(151, 50, luname.trimmed());
    t.put(202, 40, clist.trimmed());
    return t.text();
}

EditorResult EditorResult::decode(const QString& text)
{
    const FixedText t(text, kLength);
    EditorResult r;
    r.code = t.get(1, 20).trimmed();
    r.password = t.get(21, 20).trimmed();
    r.outcome = outcomeFrom(t.at(42));
    // Not trimmed, because a right is identified by its position.
    r.rights = t.get(43, 17);
    r.role = t.get(61, 39).trimmed();
    r.sigla = t.get(120, 10).trimmed();
    r.vdal = QDate::fromString(t.get(130, 10).trimmed(), kDayFormat);
    r.val = QDate::fromString(t.get(140, 10).trimmed(), kDayFormat);
    r.luname = t.get(151, 50).trimmed();
    r.clist = t.get(202, 40).trimmed();
    return r;
}
