#include "platform/MailtoUri.h"

#include <QUrl>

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

bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

// A line break or other control character inside a name would end the header
// line it is written in; it is shown as a blank.
QString DisplayPhrase(QString name)
{
    bool plain = true;
    for (QChar& c : name) {
        if (IsControl(c))
            c = u' ';
        if (c != u' ' && !IsAtomText(c))
            plain = false;
    }
    if (plain)
        return name;
    name.replace(u'\\', QStringLiteral("\\\\"));
    name.replace(u'"', QStringLiteral("\\\""));
    return u'"' + name + u'"';
}

} // namespace

QString Mailbox(const QString& address, const QString& name)
{
    if (name.isEmpty() || name == address)
        return address;
    return DisplayPhrase(name) + QStringLiteral(" <") + address + u'>';
}

QString CrLfLineBreaks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            result += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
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
