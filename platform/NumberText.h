#pragma once
// Numbers as text: as fields show and read them (15 significant digits, the
// process-wide decimal separator), and as drivers write them, read exactly.
#include <QString>

#include <string_view>

namespace NumberText {

// Raises EConvertError: "'text' is not a valid <what>".
[[noreturn]] void RaiseConvertError(const QString& text, const char* what);

// 15 significant digits, an exponent written "1E20" or "1E-5".
QString FromFloat(double value);
// Blanks around the number are allowed; "." reads as well as the separator.
double ToFloat(const QString& text);
qint64 ToInteger(const QString& text);
// Rounded half to even; a value beyond the 64-bit range raises instead of wrapping.
qint64 RoundToInteger(double value);

// A decimal as a driver writes it ("-1234.50"): its nearest double, and its
// digits when it has more significant ones than a double keeps (16 or more),
// without the zeros that end its fraction ("12345678901234567.5"); digits stay
// empty otherwise. False when the text is no number.
bool ReadDecimal(std::string_view text, double& value, QString& digits);
// A whole number as a driver writes it: in value when it fits 64-bit signed,
// else as digits when it fits unsigned ("18446744073709551615"). False otherwise.
bool ReadWhole(std::string_view text, qint64& value, QString& digits);
// A decimal as a user writes it: its value as ToFloat reads it (or raises), and
// its digits as ReadDecimal keeps them.
double ToDecimal(const QString& text, QString& digits);
// Digits that ReadDecimal kept, with the process-wide decimal separator.
QString DecimalDigitsText(const QString& digits);
// Whether digits that ReadDecimal kept are a whole number.
bool IsWhole(const QString& digits);

} // namespace NumberText
