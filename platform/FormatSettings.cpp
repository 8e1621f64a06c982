#include "platform/FormatSettings.h"

#include <QLocale>

#include <algorithm>

#include <langinfo.h>
#include <locale.h>

namespace {

// The pattern letters of a C library date directive, after its expansions.
QString PatternOfDirective(QChar directive)
{
    switch (directive.unicode()) {
    case 'd': return QStringLiteral("dd");
    case 'e': return QStringLiteral("d");
    case 'm': return QStringLiteral("MM");
    case 'Y': return QStringLiteral("yyyy");
    case 'y': return QStringLiteral("yy");
    case 'b':
    case 'h': return QStringLiteral("MMM");
    case 'B': return QStringLiteral("MMMM");
    case 'a': return QStringLiteral("ddd");
    case 'A': return QStringLiteral("dddd");
    case 'H':
    case 'k': return QStringLiteral("hh");
    case 'I':
    case 'l': return QStringLiteral("hh");
    case 'M': return QStringLiteral("nn");
    case 'S': return QStringLiteral("ss");
    case 'n':
    case 't': return QStringLiteral(" ");
    case '%': return QStringLiteral("%");
    default: return QString(); // era, week and am/pm directives have no pattern of ours
    }
}

QString ExpandCompoundDirectives(QString format)
{
    format.replace(QStringLiteral("%D"), QStringLiteral("%m/%d/%y"));
    format.replace(QStringLiteral("%F"), QStringLiteral("%Y-%m-%d"));
    format.replace(QStringLiteral("%T"), QStringLiteral("%H:%M:%S"));
    format.replace(QStringLiteral("%R"), QStringLiteral("%H:%M"));
    format.replace(QStringLiteral("%r"), QStringLiteral("%I:%M:%S %p"));
    return format;
}

bool IsSeparatorCandidate(QChar c)
{
    return !c.isLetterOrNumber() && c != u' ' && c != u'"' && c != u'\'';
}

// The first literal punctuation of a C library format, the separator it uses.
QChar SeparatorOf(const QString& format, QChar fallback)
{
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == u'%') {
            ++i;
            continue;
        }
        if (IsSeparatorCandidate(format.at(i)))
            return format.at(i);
    }
    return fallback;
}

// Translates a C library format into our pattern, the separator written as the
// "/" that stands for the date separator.
QString PatternOf(const QString& format, QChar separator, QChar placeholder)
{
    QString pattern;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            if (c == separator)
                pattern += placeholder;
            else if (c.isLetter() && c.unicode() < 0x80)
                pattern += u'"' + QString(c) + u'"'; // a literal letter is not a pattern letter
            else
                pattern += c;
            continue;
        }
        // Skip the GNU padding flags and the E and O modifiers before the directive.
        while (i + 1 < format.size() && QStringLiteral("-_0^#EO").contains(format.at(i + 1)))
            ++i;
        if (i + 1 < format.size())
            pattern += PatternOfDirective(format.at(++i));
    }
    return pattern;
}

// One item of the user's locale category, read on its own so that the process
// locale need not be set yet; fallback when the category's locale is unknown.
QString LangInfo(int categoryMask, nl_item item, const char* fallback)
{
    locale_t user = newlocale(categoryMask, "", static_cast<locale_t>(nullptr));
    if (!user)
        return QString::fromLatin1(fallback);
    const QString value = QString::fromLocal8Bit(nl_langinfo_l(item, user));
    freelocale(user);
    return value;
}

} // namespace

TFormatSettings LocaleFormatSettings()
{
    return FormatSettingsFromLangInfo(LangInfo(LC_TIME_MASK, D_FMT, "%m/%d/%y"),
                                      LangInfo(LC_TIME_MASK, T_FMT, "%H:%M:%S"),
                                      LangInfo(LC_NUMERIC_MASK, RADIXCHAR, "."));
}

TFormatSettings FormatSettingsFromLangInfo(const QString& dateFormat, const QString& timeFormat,
                                           const QString& radix)
{
    TFormatSettings settings;
    const QString date = ExpandCompoundDirectives(dateFormat);
    settings.DateSeparator = SeparatorOf(date, u'/');
    settings.ShortDateFormat = PatternOf(date, settings.DateSeparator, u'/');
    if (!settings.ShortDateFormat.contains(u'd', Qt::CaseInsensitive))
        settings.ShortDateFormat = QStringLiteral("MM/dd/yy");
    settings.TimeSeparator = SeparatorOf(ExpandCompoundDirectives(timeFormat), u':');
    settings.DecimalSeparator = radix.isEmpty() ? QChar(u'.') : radix.at(0);
    return settings;
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings = LocaleFormatSettings();
    return settings;
}

namespace {

QString Padded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QChar(u'0'));
}

qsizetype RunLength(const QString& pattern, qsizetype from)
{
    const QChar letter = pattern.at(from).toLower();
    qsizetype end = from;
    while (end < pattern.size() && pattern.at(end).toLower() == letter)
        ++end;
    return end - from;
}

// Writes one run of a pattern letter; count is the length of the run.
QString FormatRun(QChar letter, qsizetype count, const QDate& date, const QTime& time)
{
    const QLocale locale;
    switch (letter.unicode()) {
    case 'd':
        if (count <= 2)
            return Padded(date.day(), int(count));
        return locale.dayName(date.dayOfWeek(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    case 'm':
        if (count <= 2)
            return Padded(date.month(), int(count));
        return locale.monthName(date.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    case 'y':
        return count <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
    case 'h': return Padded(time.hour(), count == 1 ? 1 : 2);
    case 'n': return Padded(time.minute(), count == 1 ? 1 : 2);
    case 's': return Padded(time.second(), count == 1 ? 1 : 2);
    case 'z': return Padded(time.msec(), count < 3 ? 1 : 3);
    default: return QString();
    }
}

} // namespace

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    const TFormatSettings& settings = FormatSettings();
    const QDate date = DateTimeConv::ToQDate(value);
    const QTime time = DateTimeConv::ToQTime(value);
    QString result;
    QChar lastLetter = u' ';
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        QChar letter = c.toLower();
        if (c == u'"' || c == u'\'') {
            // Quoted text is written as it stands, without its quotes.
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            result += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (!QStringLiteral("dmyhnszDMYHNSZ").contains(c)) {
            result += c == u'/' ? settings.DateSeparator : c == u':' ? settings.TimeSeparator : c;
            ++i;
            continue;
        }
        const qsizetype count = RunLength(pattern, i);
        // "m" right after an hour means minutes; literals in between do not count.
        if (letter == u'm' && lastLetter == u'h' && count <= 2)
            letter = u'n';
        result += FormatRun(letter, count, date, time);
        lastLetter = letter;
        i += count;
    }
    return result;
}

namespace {

// A reader over date text that follows the process's rules: blanks (U+0020)
// may stand before every number and every separator.
class DateScanner {
public:
    DateScanner(const QString& text, QChar separator) : text_(text), separator_(separator) {}

    bool Number(int& value)
    {
        SkipBlanks();
        const qsizetype start = pos_;
        qint64 number = 0;
        while (pos_ < text_.size() && text_.at(pos_) >= u'0' && text_.at(pos_) <= u'9') {
            number = std::min<qint64>(number * 10 + (text_.at(pos_).unicode() - '0'), 1000000);
            ++pos_;
        }
        value = int(number);
        return pos_ > start;
    }

    bool Separator()
    {
        // A blank date separator is the blanks themselves.
        if (separator_ == u' ') {
            const qsizetype start = pos_;
            SkipBlanks();
            return pos_ > start;
        }
        SkipBlanks();
        if (pos_ < text_.size() && text_.at(pos_) == separator_) {
            ++pos_;
            return true;
        }
        return false;
    }

    // After the last number: one separator may follow, then only blanks.
    bool End()
    {
        if (separator_ != u' ') {
            SkipBlanks();
            if (pos_ < text_.size() && text_.at(pos_) == separator_)
                ++pos_;
        }
        SkipBlanks();
        return pos_ == text_.size();
    }

private:
    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_.at(pos_) == u' ')
            ++pos_;
    }

    const QString& text_;
    QChar separator_;
    qsizetype pos_ = 0;
};

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

DateOrder OrderOf(const QString& shortDateFormat)
{
    for (const QChar c : shortDateFormat) {
        switch (c.toLower().unicode()) {
        case 'd': return DateOrder::DayMonthYear;
        case 'y':
        case 'e': return DateOrder::YearMonthDay;
        case 'm': return DateOrder::MonthDayYear;
        default: break;
        }
    }
    return DateOrder::MonthDayYear;
}

} // namespace

bool TryStrToDate(const QString& text, TDateTime& value)
{
    const TFormatSettings& settings = FormatSettings();
    DateScanner scanner(text, settings.DateSeparator);
    int numbers[3] = {};
    if (!scanner.Number(numbers[0]) || !scanner.Separator() || !scanner.Number(numbers[1])
        || !scanner.Separator() || !scanner.Number(numbers[2]) || !scanner.End())
        return false;
    switch (OrderOf(settings.ShortDateFormat)) {
    case DateOrder::DayMonthYear: return TryEncodeDate(numbers[2], numbers[1], numbers[0], value);
    case DateOrder::YearMonthDay: return TryEncodeDate(numbers[0], numbers[1], numbers[2], value);
    case DateOrder::MonthDayYear: break;
    }
    return TryEncodeDate(numbers[2], numbers[0], numbers[1], value);
}
