#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The rights string: position n (1..6) grants its operation only when it holds "1".
namespace Rights {
inline constexpr int kCount = 6;
// Captions of the six boxes, positions 1 to 6.
const QStringList& captions();
bool granted(const QString& rights, int position);
std::array<bool, kCount> flags(const QString& rights);
// Six characters of "1"/"0".
QString fromFlags(const std::array<bool, kCount>& flags);
// As kept in a user record: the six flags and eleven blanks.
QString stored(const QString& six);
} // namespace Rights
