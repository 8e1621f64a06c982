#include "platform/MailtoUri.h"

#include <QUrl>

#include <algorithm>

namespace MailtoUri {

namespace {

// RFC 5322 atext; letters beyond ASCII count too (RFC 6532).
bool IsAtomText(QChar c)
{
    if (c.unicode() > 0x7f)
        return true;
    if (c.isLetterOrNumber())
        return true;
    return QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c);
}

// A line break or other control character inside a name would end the header
// line it is written in; it is shown as a blank.
QString Blanked(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text;
}

// xdg-email hands the recipients to Thunderbird decoded, between single
// quotes it does not escape, so a name's quote would end that field and let
// the rest of the name add fields of its own. On the way its shell's echo
// reads a doubled backslash as one, so an escaped double quote would end the
// name's quoted text and let the rest of the name stand as recipients. The
// typographic apostrophe and double quote and the reverse solidus operator
// read the same and end nothing, so a quoted name needs no escape.
QString DisplayPhrase(const QString& name)
{
    QString phrase = Blanked(name).replace(u'\'', u'\u2019').replace(u'"', u'\u201d').replace(u'\\', u'\u29f5');
    const bool words = std::all_of(phrase.cbegin(), phrase.cend(), [](QChar c) { return c == u' ' || IsAtomText(c); });
    return words ? phrase : u'"' + phrase + u'"';
}

} // namespace

bool IsSingleAddress(const QString& address)
{
    return std::none_of(address.cbegin(), address.cend(), [](QChar c) {
        return c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral(",;<>\"\\").contains(c);
    });
}

QString Mailbox(const QString& address, const QString& name)
{
    if (name.isEmpty() || name == address)
        return address;
    return DisplayPhrase(name) + QStringLiteral(" <") + address + u'>';
}

QString CrLfLineBreaks(QString text)
{
    // Every break as a lone LF first, so that CR LF does not count twice.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(u'\n', QStringLiteral("\r\n"));
}

QString Build(const QList<Field>& fields)
{
    QStringList pairs;
    for (const Field& field : fields)
        pairs << field.first + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(field.second));
    if (pairs.isEmpty())
        return QStringLiteral("mailto:");
    return QStringLiteral("mailto:?") + pairs.join(u'&');
}

} // namespace MailtoUri
