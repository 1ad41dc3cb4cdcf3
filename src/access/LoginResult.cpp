/*
 * Packs the outcome of a login, with the user's rights and texts, into fixed positions and reads
 * it back from the same ones.
 */
#include "access/LoginResult.h"

QString LoginResult::encode() const
{
    FixedText t(kLength);
    t.put(1, 20, code);
    t.put(41, checkFlag);
    t.put(42, outcomeChar(outcome));
    t.put(43, 18, rights.trimmed());
    t.put(61, 39, role.trimmed());
    t.put(120, 10, sigla.trimmed());
    t.put(201, 40, clist.trimmed());
    return t.text();
}

LoginResult LoginResult::decode(const QString& text)
{
    // A shorter text is padded first, so positions 41 and 42 can be read even from an empty text,
    // which decodes to empty fields and a Blank outcome.
    const FixedText t(text, kLength);
    LoginResult r;
    r.code = t.get(1, 20).trimmed();
    r.checkFlag = t.at(41);
    r.outcome = outcomeFrom(t.at(42));
    // Only trailing blanks go: position 43 stays the first right.
    QString rights = t.get(43, 18);
    while (rights.endsWith(QLatin1Char(' ')))
        rights.chop(1);
    r.rights = rights;
    r.role = t.get(61, 39).trimmed();
    r.sigla = t.get(120, 10).trimmed();
    r.clist = t.get(201, 40).trimmed();
    return r;
}
