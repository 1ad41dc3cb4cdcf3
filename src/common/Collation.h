#pragma once

#include <QString>

// The order of names in lists shown to people: Italian, so that "de santis" stands with
// "DE SANTIS" and "Èrcoli" with the E, not after every capital. The order of the index tags,
// which the tables keep, is another thing and does not change.
namespace Collation {
int compare(const QString& a, const QString& b);
inline bool less(const QString& a, const QString& b) { return compare(a, b) < 0; }
} // namespace Collation
