#pragma once

#include <QString>

// How the global options show the value of one shift: two decimals, a blank for zero, integer digits
// grouped by threes with a blank ("12 345.50") outside editing, plain while edited ("12345.50").
namespace ShiftValue {
constexpr int kIntegerDigits = 8;

QString shown(double value);
QString edited(double value);
// What a box holds while edited: up to eight integer digits and two decimals, '.' or ',' before
// them; empty is 0. False for anything else.
bool parse(const QString& text, double& value);
} // namespace ShiftValue
