#pragma once
// Numbers read from the start of a text: the longest leading text that is a
// number counts, with its sign, and the rest of the text is ignored.
#include <QString>

namespace LeadingNumber {

// Blanks, an optional sign, then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X". 0 when no digit leads; clamped to the 32-bit range.
int ToInt(const QString& text);

// Blanks, an optional sign, digits with an optional "." and fraction, and an
// optional exponent with at least one digit. "." is the decimal point whatever
// the locale. 0 when no digit leads; clamped to the range of a double.
double ToReal(const QString& text);

} // namespace LeadingNumber
