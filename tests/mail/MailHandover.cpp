/*
 * Helpers that the mail hand-over tests use to read back what was sent. Decode turns a mailto: URI
 * into ordered name and value pairs. Contents and NulSeparated rebuild the argument list that a
 * script wrote with printf '%s\0'. Outcome turns a send into one comparable string. Recipients
 * picks a list by kind, and LongestArgument gives the size that a long message is measured
 * against.
 */
#include "MailHandover.h"

#include <QUrl>

#include <unistd.h>

Fields Decode(const QString& uri)
{
    if (!uri.startsWith("mailto:")) {
        ADD_FAILURE() << "not a mailto: URI: " << uri.toStdString();
        return {};
    }
    // Seven is the length of "mailto:", so rest starts just after the scheme.
    const QString rest = uri.mid(7);
    const qsizetype query = rest.indexOf('?');
    Fields fields;
    // When there is no '?', query is -1 and left(-1) keeps the whole rest as the address part.
    for (const QString& address : rest.left(query).split(',', Qt::SkipEmptyParts))
        fields.append({"to", QUrl::fromPercentEncoding(address.toLatin1())});
    if (query >= 0)
        for (const QString& pair : rest.mid(query + 1).split('&', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf('=');
            // A pair without '=' gives equals -1, so both its name and its value are the whole
            // pair.
            fields.append({pair.left(equals), QUrl::fromPercentEncoding(pair.mid(equals + 1).toLatin1())});
        }
    return fields;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList NulSeparated(const QByteArray& bytes)
{
    QStringList all = QString::fromUtf8(bytes).split(QChar(0));
    // Each string ends with a NUL, so the split leaves one empty string at the end, which is
    // dropped here. Empty input leaves an empty list.
    all.removeLast();
    return all;
}

QString Outcome(TMailClient& client)
{
    try {
        return client.Send() ? "sent" : "cancelled";
    } catch (const EJclEmailError& error) {
        return error.Message();
    }
}

TRecipients& Recipients(TMailClient& client, const QString& kind)
{
    if (kind == "cc")
        return client.MailCC();
    if (kind == "bcc")
        return client.MailBCC();
    return client.MailTo();
}

qsizetype LongestArgument()
{
    // With 4096-byte pages this gives 32 × 4096 − 1 = 131071 characters, one less than the limit,
    // to leave room for the NUL.
    return 32 * ::sysconf(_SC_PAGESIZE) - 1;
}
