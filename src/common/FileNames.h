#pragma once

#include <QString>

// The names the program proposes for what it writes: what, then the period in the order files sort
// by ("Turni_2027-03", "Registro_2027"), and a person's name without blanks or separators.
namespace FileNames {
// "Turni_2027-03"; the year alone when month is 0; "_worker" after it when given.
QString month(const QString& what, int year, int month, const QString& worker = {});
// Letters and digits kept, anything else (blanks, separators, dots) as "_".
QString safe(const QString& text);
} // namespace FileNames
