#include "platform/CurlHeaderLines.h"

#include <algorithm>

namespace CurlHeaderLines {

namespace {

// The text before the colon, exactly as written: libcurl matches a custom line
// against a header of its own only when the name is followed by the colon
// itself, so "Accept : x" does not replace its Accept.
QString Name(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    return colon < 0 ? line : line.left(colon);
}

bool HasEmptyValue(const QString& line)
{
    const qsizetype colon = line.indexOf(u':');
    return colon > 0 && line.mid(colon + 1).trimmed().isEmpty();
}

bool NamesAccept(const QString& line)
{
    return Name(line).compare(QLatin1String("Accept"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SentAsGiven(const QStringList& lines)
{
    QStringList sent;
    if (std::any_of(lines.begin(), lines.end(), NamesAccept))
        sent << QStringLiteral("Accept: */*");
    for (const QString& line : lines)
        sent << (HasEmptyValue(line) ? Name(line) + u';' : line);
    return sent;
}

} // namespace CurlHeaderLines
