#pragma once
// The mailto: URI (RFC 6068) that carries a message to a mail program in one
// argument. Every value is percent-encoded as UTF-8, so none of it can be read
// as an option, as another field or as a shell escape, whatever it holds.
#include <QList>
#include <QPair>
#include <QString>

namespace MailtoUri {

using Field = QPair<QString, QString>; // name ("to", "cc", "bcc", "subject", "body") and value

// Whether a mail program reads `address` as the one address it is: a comma or
// semicolon inside it separates addresses, angle brackets and quotes make part
// of it a name, a blank or control character (none is left around it once
// trimmed) splits it, and xdg-email's echo reads a backslash as an escape
// ("\0047" becomes a quote, "\c" cuts the message there).
bool IsSingleAddress(const QString& address);

// "address" alone, or "Name <address>" with the name as an RFC 5322 quoted
// string where it holds anything but words and blanks; the address is one that
// IsSingleAddress accepts. A single quote in the name is shown as the
// typographic apostrophe U+2019, a double quote as U+201D and a backslash as
// U+29F5, so the quoted name holds no escape.
QString Mailbox(const QString& address, const QString& name);

// Every line break (CR LF, a lone LF or a lone CR) as the one CR LF that a
// mailto: body uses for it.
QString CrLfLineBreaks(QString text);

// "mailto:?name=value&name=value..." with the fields in the order given.
QString Build(const QList<Field>& fields);

} // namespace MailtoUri
