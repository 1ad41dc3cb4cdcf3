/*
 * Carries a code, a password and an outcome through one fixed-width text; encode and decode must
 * use the same positions and widths, or fields are misread.
 */
#include "access/KeyChangeResult.h"

QString KeyChangeResult::encode() const
{
    FixedText t(kLength);
    t.put(1, 20, code.trimmed().toUpper());
    t.put(21, 20, password);
    t.put(42, outcomeChar(outcome));
    return t.text();
}

KeyChangeResult KeyChangeResult::decode(const QString& text)
{
    const FixedText t(text, kLength);
    KeyChangeResult r;
    r.code = t.get(1, 20).trimmed();
    r.password = t.get(21, 20).trimmed();
    r.outcome = outcomeFrom(t.at(42));
    return r;
}
