#pragma once
// The date-time value: days since 30 December 1899, the fraction being the time of
// day. Before that day the whole part is negative and the fraction still counts
// forward from midnight (-1.25 is 29 December 1899 at 06:00).
#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

namespace DateTimeConv {

QDate EpochDate();                                  // 30 December 1899
TDateTime FromQDate(const QDate& date);             // midnight of that day
TDateTime FromQDateTime(const QDateTime& dateTime); // local wall clock, milliseconds kept
QDate ToQDate(TDateTime value);
QTime ToQTime(TDateTime value);                     // rounded to the millisecond
QDateTime ToQDateTime(TDateTime value);

} // namespace DateTimeConv

TDateTime Now();  // local date and time
TDateTime Date(); // today at 00:00
// The date of year, month and day; false (value untouched) when it does not exist.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
