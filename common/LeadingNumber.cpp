/*
 * Reads a number from the front of a text without locale rules. A Cursor walks the text one QChar
 * at a time, and ToInt and ToReal each take blanks, a sign and digits through it before working
 * out their value. ToInt builds the value itself in 64 bits, while ToReal rebuilds the digits as a
 * plain number string and hands that to strtod_l in the C locale.
 */
#include "common/LeadingNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <locale.h>
#include <stdlib.h>

namespace {

class Cursor {
public:
    explicit Cursor(const QString& text) : text_(text) {}

    QChar Peek(qsizetype ahead = 0) const
    {
        // Past the end Peek gives a null QChar, which is no blank, sign, prefix or digit, so every
        // scan stops there without its own bounds check.
        return pos_ + ahead < text_.size() ? text_.at(pos_ + ahead) : QChar();
    }
    void Skip(qsizetype count = 1) { pos_ += count; }
    void SkipBlanks()
    {
        // Only spaces are skipped: a tab or line break before the number makes the text read as 0.
        while (Peek() == u' ')
            Skip();
    }
    // One "+" or "-"; true for a minus.
    bool Sign()
    {
        const QChar c = Peek();
        if (c == u'+' || c == u'-') {
            Skip();
            return c == u'-';
        }
        return false;
    }
    std::string Digits()
    {
        std::string digits;
        while (IsDigit(Peek())) {
            digits += char(Peek().unicode());
            Skip();
        }
        return digits;
    }
    static bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

private:
    // A reference, so a cursor must not outlive the text it was made from.
    const QString& text_;
    qsizetype pos_ = 0;
};

int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// The hexadecimal prefix after the sign, if any; the cursor moves past it.
bool HexPrefix(Cursor& cursor)
{
    const QChar c = cursor.Peek();
    // "$", "x" or "X" alone is enough, so "x1F" reads 31; "0x" needs both characters, so a lone
    // "0" stays a decimal digit.
    if (c == u'$' || c == u'x' || c == u'X') {
        cursor.Skip();
        return true;
    }
    if (c == u'0' && (cursor.Peek(1) == u'x' || cursor.Peek(1) == u'X')) {
        cursor.Skip(2);
        return true;
    }
    return false;
}

// The C locale, whose decimal point is ".", for the conversion of the digits.
locale_t CLocale()
{
    // Made once, on first use, and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

namespace LeadingNumber {

int ToInt(const QString& text)
{
    Cursor cursor(text);
    cursor.SkipBlanks();
    const bool negative = cursor.Sign();
    const int base = HexPrefix(cursor) ? 16 : 10;
    // Past 2^31 the value only grows, so it is held there and clamped below.
    constexpr qint64 Ceiling = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    // digit < base ends a decimal scan at "a" to "f": "12ab" reads 12, while "$12ab" reads 4779.
    for (int digit = HexValue(cursor.Peek()); digit >= 0 && digit < base; digit = HexValue(cursor.Peek())) {
        // The value is at most 2^31 before this step, so value * 16 + 15 cannot overflow 64 bits.
        value = std::min(value * base + digit, Ceiling);
        cursor.Skip();
    }
    value = negative ? -value : value;
    // Ceiling lies one above the largest int, so "-2147483648" keeps its exact value, while
    // "2147483648" or more clamps to 2147483647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double ToReal(const QString& text)
{
    Cursor cursor(text);
    cursor.SkipBlanks();
    const bool negative = cursor.Sign();
    const std::string whole = cursor.Digits();
    std::string fraction;
    // A "." counts only with a digit on one side: "5." reads 5, ".5" reads 0.5, and "." alone
    // reads 0.
    if (cursor.Peek() == u'.' && (!whole.empty() || Cursor::IsDigit(cursor.Peek(1)))) {
        cursor.Skip();
        fraction = cursor.Digits();
    }
    if (whole.empty() && fraction.empty())
        return 0;
    // An empty part becomes "0", so that strtod_l always sees digits on both sides, e.g. "5."
    // turns into "5.0".
    std::string number = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
    // An exponent counts only with at least one digit.
    if (cursor.Peek() == u'e' || cursor.Peek() == u'E') {
        const QChar sign = cursor.Peek(1);
        // "1e+5" gives digitsAt 2 and the string "1.0e5"; "1e" or "1e-x" has no exponent digit, so
        // the exponent is left out and the value is 1.
        const qsizetype digitsAt = (sign == u'+' || sign == u'-') ? 2 : 1;
        if (Cursor::IsDigit(cursor.Peek(digitsAt))) {
            number += 'e';
            if (sign == u'-')
                number += '-';
            cursor.Skip(digitsAt);
            number += cursor.Digits();
        }
    }
    // The sign is applied only after this, so strtod_l sees no minus and an overflow can only come
    // back as positive infinity.
    double value = strtod_l(number.c_str(), nullptr, CLocale());
    // Too large a magnitude is held at the largest double.
    if (std::isinf(value))
        value = std::numeric_limits<double>::max();
    // Negating after the clamp makes "-1e999" give the most negative finite double.
    return negative ? -value : value;
}

} // namespace LeadingNumber
