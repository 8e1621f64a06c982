/*
 * Converts numbers to and from text. Field text goes through FromFloat and ToFloat, which swap "."
 * and the process-wide decimal separator via WithSeparator and WithPoint. Driver text is read
 * exactly with from_chars in ReadDecimal and ReadWhole. A number a double or qint64 cannot hold
 * keeps its digits as text, which DecimalDigitsText shows and IsWhole tests.
 */
#include "platform/NumberText.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

#include <charconv>
#include <cmath>

namespace NumberText {

namespace {

// A double keeps every decimal of up to 15 significant digits.
constexpr int DoubleDigits = 15;

// Only spaces are dropped; a tab or line break stays, so from_chars stops before it and the text
// is refused.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The text, when it is written plainly ("-0012.3400": a sign, digits, at most
// one point), with leading zeros of its whole part and trailing zeros of its
// fraction dropped ("-12.34"); empty otherwise.
QString PlainDecimal(std::string_view text, int& significantDigits)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    auto allDigits = [](std::string_view part) {
        for (char c : part)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    // An empty text or a bare "." is refused, yet "5." and ".5" pass; a "+" sign or an exponent
    // makes a part fail.
    if (!allDigits(whole) || !allDigits(fraction) || (whole.empty() && fraction.empty()))
        return QString();
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // Significant digits run from the first non-zero digit to the last one.
    std::string digits = std::string(whole) + std::string(fraction);
    const size_t first = digits.find_first_not_of('0');
    const size_t last = digits.find_last_not_of('0');
    // For "0.000120" the whole part is empty and the fraction "00012". The first non-zero digit is
    // at 3 and the last at 4, giving 2 significant digits.
    significantDigits = first == std::string::npos ? 0 : int(last - first + 1);
    QString plain = QString::fromLatin1(whole.data(), qsizetype(whole.size()));
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (!fraction.empty())
        plain += QLatin1Char('.') + QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    // A zero such as "-0.00" has no significant digit, so it comes back as "0" without its sign.
    return negative && significantDigits > 0 ? QLatin1Char('-') + plain : plain;
}

// The text with its "." written as the process-wide decimal separator.
QString WithSeparator(QString text)
{
    const QChar separator = FormatSettings().DecimalSeparator;
    if (!separator.isNull() && separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

// The text without the blanks around it, its decimal separator written ".".
QString WithPoint(const QString& text)
{
    QString trimmed = text.trimmed();
    const QChar separator = FormatSettings().DecimalSeparator;
    if (!separator.isNull() && separator != QLatin1Char('.'))
        trimmed.replace(separator, QLatin1Char('.'));
    return trimmed;
}

} // namespace

void RaiseConvertError(const QString& text, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

QString FromFloat(double value)
{
    QString text = QString::number(value, 'g', DoubleDigits);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) { // 1e+20 is written 1E20, 1e-05 as 1E-5
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, 1);
        // The sign, "+" or "-", is removed first. So "1.5e-07" leaves the exponent "07", which is
        // trimmed to "7" and gives "1.5E-7".
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + (negative ? QStringLiteral("E-") : QStringLiteral("E")) + exponent;
    }
    return WithSeparator(text);
}

double ToFloat(const QString& text)
{
    bool ok = false;
    const double value = WithPoint(text).toDouble(&ok);
    if (!ok)
        RaiseConvertError(text, "floating point value");
    return value;
}

double ToDecimal(const QString& text, QString& digits)
{
    const double value = ToFloat(text);
    // The text is read a second time only for its digits; the value returned is always ToFloat's.
    const QByteArray plain = WithPoint(text).toLatin1();
    double same = 0;
    if (!ReadDecimal(std::string_view(plain.constData(), size_t(plain.size())), same, digits))
        digits.clear(); // "1e5", "inf": no plain digits to keep
    return value;
}

qint64 ToInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        RaiseConvertError(text, "integer value");
    return value;
}

qint64 RoundToInteger(double value)
{
    const double rounded = std::nearbyint(value);
    // -2^63 is exactly a double and allowed, 2^63 is not. A NaN fails both comparisons and raises
    // too. Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        RaiseConvertError(QString::number(value, 'g', DoubleDigits), "integer value");
    return static_cast<qint64>(rounded);
}

bool ReadDecimal(std::string_view text, double& value, QString& digits)
{
    text = Trimmed(text);
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Trailing characters refuse the text rather than being ignored. from_chars also accepts
    // exponent forms, "inf" and "nan", but no leading "+".
    if (error != std::errc() || stop != end)
        return false;
    int significant = 0;
    digits = PlainDecimal(text, significant);
    // Up to 15 significant digits the double alone gives the number back, so no digits are kept.
    // Exponent forms also end here, since PlainDecimal counts 0 digits for them.
    if (significant <= DoubleDigits)
        digits.clear();
    return true;
}

bool ReadWhole(std::string_view text, qint64& value, QString& digits)
{
    text = Trimmed(text);
    const char* end = text.data() + text.size();
    digits.clear();
    const auto whole = std::from_chars(text.data(), end, value);
    if (whole.ec == std::errc() && whole.ptr == end)
        return true;
    quint64 beyond = 0;
    const auto unsignedWhole = std::from_chars(text.data(), end, beyond);
    // Only text beyond the signed range gets here. "18446744073709551615" fails as signed and
    // reads as unsigned, while a negative beyond the range fails both reads.
    if (unsignedWhole.ec != std::errc() || unsignedWhole.ptr != end)
        return false;
    value = 0;
    // value is 0 whenever digits are set.
    digits = QString::number(beyond);
    return true;
}

QString DecimalDigitsText(const QString& digits)
{
    return WithSeparator(digits);
}

bool IsWhole(const QString& digits)
{
    // PlainDecimal drops trailing fraction zeros and the point with them, so
    // "12345678901234567.000" is kept as "12345678901234567" and reads as whole.
    return !digits.contains(QLatin1Char('.'));
}

} // namespace NumberText
