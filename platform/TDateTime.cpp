#include "platform/TDateTime.h"

#include <cmath>

namespace {
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;
}

namespace DateTimeConv {

QDate EpochDate()
{
    return QDate(1899, 12, 30);
}

TDateTime FromQDate(const QDate& date)
{
    return static_cast<double>(EpochDate().daysTo(date));
}

TDateTime FromQDateTime(const QDateTime& dateTime)
{
    const double days = FromQDate(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / double(MsPerDay);
    // Negative days carry their time forward from midnight, so the fraction is
    // subtracted from the (negative) whole part.
    return days >= 0 ? days + fraction : days - fraction;
}

namespace {
// Whole days and milliseconds of the day, with the millisecond rounding carried
// into the day so that 23:59:59.9996 becomes the next midnight.
void Split(TDateTime value, qint64& days, qint64& ms)
{
    double whole = std::trunc(value);
    ms = std::llround(std::fabs(value - whole) * MsPerDay);
    days = static_cast<qint64>(whole);
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        days += value >= 0 ? 1 : -1;
    }
}
} // namespace

QDate ToQDate(TDateTime value)
{
    qint64 days, ms;
    Split(value, days, ms);
    return EpochDate().addDays(days);
}

QTime ToQTime(TDateTime value)
{
    qint64 days, ms;
    Split(value, days, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime ToQDateTime(TDateTime value)
{
    return QDateTime(ToQDate(value), ToQTime(value));
}

} // namespace DateTimeConv

TDateTime Now()
{
    return DateTimeConv::FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return DateTimeConv::FromQDate(QDate::currentDate());
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    value = DateTimeConv::FromQDate(QDate(year, month, day));
    return true;
}
