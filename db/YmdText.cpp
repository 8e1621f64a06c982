#include "db/YmdText.h"

namespace YmdText {

namespace {

qsizetype SkipBlanks(const QString& piece, qsizetype at)
{
    while (at < piece.size() && piece.at(at) == u' ')
        ++at;
    return at;
}

// A piece: blanks, at least one digit, blanks. The last piece of the date may
// also end in one "/" and blanks, as a date may end in its separator.
bool TryNumber(const QString& piece, int& number, bool last)
{
    qsizetype at = SkipBlanks(piece, 0);
    const qsizetype digits = at;
    number = 0;
    for (; at < piece.size() && piece.at(at) >= u'0' && piece.at(at) <= u'9'; ++at)
        number = number * 10 + (piece.at(at).unicode() - u'0');
    if (at == digits)
        return false;
    at = SkipBlanks(piece, at);
    if (last && at < piece.size() && piece.at(at) == u'/')
        at = SkipBlanks(piece, at + 1);
    return at == piece.size();
}

} // namespace

bool TryRead(const QString& s, TDateTime& value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (!TryNumber(s.mid(6, 2), day, false) || !TryNumber(s.mid(4, 2), month, false)
        || !TryNumber(s.mid(0, 4), year, true))
        return false;
    return TryEncodeDate(year, month, day, value);
}

} // namespace YmdText
