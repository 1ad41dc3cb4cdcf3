#pragma once

#include <QString>

// Who works at which machine, as the card history names a station beside its number.
namespace Workplace {
// The operating system's account running the program; empty when the system does not say.
QString systemUser();
// "mrossi@pc-segreteria", or the machine's name alone without a system account.
QString userAtHost();
} // namespace Workplace
