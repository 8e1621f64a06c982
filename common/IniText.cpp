/*
 * Turns the bytes of an INI file into lines of text: ReadLines loads the whole file, Decode picks
 * the encoding from a leading byte-order mark or else falls back to the ANSI code page, and
 * SplitLines cuts the decoded text at line breaks. Decode and SplitLines take no file and can be
 * called on their own.
 */
#include "common/IniText.h"

#include "platform/AnsiCodePage.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QStringDecoder>

namespace IniText {

QString Decode(const QByteArray& bytes)
{
    struct Mark {
        const char* bytes;
        QStringConverter::Encoding encoding;
    };
    static const Mark marks[] = {
        {"\xEF\xBB\xBF", QStringConverter::Utf8},
        {"\xFF\xFE", QStringConverter::Utf16LE},
        {"\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const Mark& mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless);
            // The mark is cut off before decoding, so the first line never starts with U+FEFF.
            return decoder.decode(bytes.mid(qstrlen(mark.bytes)));
        }
    }
    // Bytes without a mark, UTF-8 written without one included, are read in the ANSI code page.
    return AnsiCodePage::Decode(bytes);
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break, because i also steps over the LF: "a\r\nb"
        // gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes a line only when there is some, so "a\n" gives just "a"
    // and an empty text gives no lines.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return SplitLines(Decode(bytes));
}

} // namespace IniText
