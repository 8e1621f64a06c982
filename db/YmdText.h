#pragma once
// Reading a YYYYMMDD text as a date without the locale's date settings.
#include "platform/TDateTime.h"

#include <QString>

namespace YmdText {

// Characters 1-4 are the year, 5-6 the month, 7-8 the day; the rest is ignored.
// A piece may hold fewer characters where s is short, and may start with blanks;
// each must be a number and the date must exist, else the result is false.
bool TryRead(const QString& s, TDateTime& value);

} // namespace YmdText
