#pragma once
// The process-wide format settings and the date text functions that use them.
#include "platform/TDateTime.h"

#include <QChar>
#include <QString>

struct TFormatSettings {
    QString ShortDateFormat; // such as "dd/MM/yyyy"
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar DecimalSeparator;
};

// The one settings object of the process, initialised on first use from the C
// library's locale (nl_langinfo D_FMT and T_FMT); the code and tests may change it.
TFormatSettings& FormatSettings();

// The settings of the user's locale (LC_TIME, LC_NUMERIC from the environment).
TFormatSettings LocaleFormatSettings();

// Settings from the C library's date format (D_FMT, such as "%d.%m.%Y"), time
// format (T_FMT) and decimal point (RADIXCHAR); what FormatSettings() starts with.
TFormatSettings FormatSettingsFromLangInfo(const QString& dateFormat, const QString& timeFormat,
                                           const QString& radix);

// Formats a date-time by a pattern: d, dd, m, mm (month; minutes after an hour),
// yy, yyyy, h, hh, n, nn, s, ss, z, zzz, letters in either case; "/" writes the
// date separator and ":" the time separator of the process-wide settings; any
// other character is written as it stands.
QString FormatDateTime(const QString& pattern, TDateTime value);

// Reads a date with the process-wide short date format and date separator: three
// numbers, the order given by the first of d, m, y, e in the short date format;
// false when the text is not such a date or the date does not exist.
bool TryStrToDate(const QString& text, TDateTime& value);
