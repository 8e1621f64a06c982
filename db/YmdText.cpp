/*
 * Cuts the text into year, month and day pieces at fixed positions, reads each piece as a decimal
 * number, and leaves the check that the date exists to TryEncodeDate.
 */
#include "db/YmdText.h"

namespace YmdText {

namespace {

// A piece: blanks, then at least one digit and nothing else.
bool TryNumber(const QString& piece, int& number)
{
    qsizetype at = 0;
    while (at < piece.size() && piece.at(at) == u' ')
        ++at;
    // A piece that is empty or holds only blanks is no number, so a text shorter than 7 characters
    // fails here on its day piece.
    if (at == piece.size())
        return false;
    number = 0;
    for (; at < piece.size(); ++at) {
        const char16_t c = piece.at(at).unicode();
        // A blank after a digit counts as a non-digit, so " 7" reads as 7 but "7 " fails.
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

} // namespace

bool TryRead(const QString& s, TDateTime& value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (!TryNumber(s.mid(0, 4), year) || !TryNumber(s.mid(4, 2), month) || !TryNumber(s.mid(6, 2), day))
        return false;
    return TryEncodeDate(year, month, day, value);
}

} // namespace YmdText
