/*
 * Builds the bytes of a request to the remote service: Document puts alias, user, password, the
 * action word and an encoded query into a seven-line document in the ANSI code page. The query is
 * taken as EncodedQuery gives it, so between the Query tags stand only letters, digits, a few
 * marks, "+" and %XX.
 */
#include "db/RequestText.h"

#include "common/Funciones.h"
#include "platform/AnsiCodePage.h"
#include "platform/Classes.h"

namespace RequestText {

namespace {

bool StaysAsItIs(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"!$'()*-.@_").contains(QChar(c));
}

// Two upper-case hex digits follow the "%", high half first: the byte 0x3C gives "%3C".
void AppendEscaped(QString& out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += u'%';
    out += QLatin1Char(digits[byte >> 4]);
    out += QLatin1Char(digits[byte & 0x0F]);
}

// Line 2 to 6 of the document: an element with its text between the tags.
QString Element(const QString& name, const QString& text)
{
    return u'<' + name + u'>' + text + QLatin1String("</") + name + u'>';
}

} // namespace

QString ActionWord(TDBAction Operacion)
{
    switch (Operacion) {
    case DbConnect:
        return QStringLiteral("CONNECT");
    case DbActive:
        return QStringLiteral("ACTIVE");
    case DbExecSql:
        return QStringLiteral("EXECSQL");
    }
    return QString();
}

QString QueryLines(const QStringList& Query)
{
    const QString text = Strings::Text(Query);
    // With no NUL, indexOf gives -1 and the whole text stays.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString ThroughAnsi(const QString& text)
{
    return AnsiCodePage::Decode(AnsiCodePage::Encode(text));
}

QString UrlFormEncode(const QString& text)
{
    QString out;
    // Three characters per code unit fits text whose every unit is escaped ASCII; a non-ASCII unit
    // can need up to nine, and the string then grows past this.
    out.reserve(text.size() * 3);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (StaysAsItIs(c)) {
            out += ch;
        } else if (c == u' ') {
            out += u'+';
        } else if (c < 0x80) {
            // CR and LF end up here as "%0D" and "%0A", and so do the "<", ">" and "&" that would
            // otherwise break the document.
            AppendEscaped(out, static_cast<unsigned char>(c));
        } else {
            // One code unit at a time: a lone surrogate cannot reach here, since
            // the text has been through the ANSI code page.
            for (const char byte : QString(ch).toUtf8())
                AppendEscaped(out, static_cast<unsigned char>(byte));
        }
    }
    return out;
}

QString EncodedQuery(const QStringList& Query)
{
    // References come first: what they replace is ASCII afterwards and passes the code page
    // unchanged.
    const QString referenced = Funciones::EscXmlFirmaIso(QueryLines(Query));
    return UrlFormEncode(ThroughAnsi(referenced));
}

QByteArray Document(const QString& Alias, const QString& UserName, const QString& Password,
                    TDBAction Operacion, const QString& encodedQuery)
{
    const QStringList lines = {
        QStringLiteral("<xml>"),
        Element(QStringLiteral("Alias"), Alias),
        Element(QStringLiteral("Username"), UserName),
        Element(QStringLiteral("Password"), Password),
        Element(QStringLiteral("Action"), ActionWord(Operacion)),
        Element(QStringLiteral("Query"), encodedQuery),
        QStringLiteral("</xml>"),
    };
    return AnsiCodePage::Encode(Strings::Text(lines));
}

} // namespace RequestText
