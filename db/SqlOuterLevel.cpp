#include "db/SqlOuterLevel.h"

#include "platform/TextRules.h"

namespace SqlOuterLevel {

namespace {

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

QChar ClosingQuote(QChar c)
{
    switch (c.unicode()) {
    case u'\'':
    case u'"':
    case u'`':
        return c;
    case u'[':
        return u']';
    default:
        return QChar();
    }
}

// "#" begins a comment to the end of the line (MySQL, MariaDB) unless a name
// follows it at once: SQL Server's temporary tables are "#name" and "##name".
bool BeginsHashComment(QChar c, QChar next)
{
    return c == u'#' && !IsWordCharacter(next);
}

// Walks the text once, calling word(at, end) for each word at depth 0 and
// mark(at) for every other character that is neither blank nor inside a
// comment (a quoted text or name gives one mark, at its opening quote). Gives
// whether the text ended inside a line comment.
template <typename OnWord, typename OnMark>
bool Scan(const QString& text, OnWord word, OnMark mark)
{
    const qsizetype n = text.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if ((c == u'-' && next == u'-') || BeginsHashComment(c, next)) {
            const qsizetype end = text.indexOf(u'\n', i);
            if (end < 0)
                return true;
            i = end + 1;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (const QChar close = ClosingQuote(c); !close.isNull()) {
            // A doubled quote inside reads as closing and opening again. A
            // backslash is no escape: MySQL and MariaDB are told to read it
            // literally, as the other engines do.
            mark(i);
            const qsizetype end = text.indexOf(close, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == u'(') {
            mark(i);
            ++depth;
            ++i;
        } else if (c == u')') {
            mark(i);
            --depth;
            ++i;
        } else if (IsWordCharacter(c)) {
            qsizetype end = i + 1;
            while (end < n && IsWordCharacter(text.at(end)))
                ++end;
            if (depth == 0)
                word(i, end);
            i = end;
        } else {
            if (c > u' ')
                mark(i);
            ++i;
        }
    }
    return false;
}

} // namespace

QList<Word> Words(const QString& text)
{
    QList<Word> words;
    Scan(
        text,
        [&](qsizetype at, qsizetype end) { words.append({at, TextRules::UpperAscii(text.mid(at, end - at))}); },
        [](qsizetype) {});
    return words;
}

QList<qsizetype> FinalSemicolons(const QString& text)
{
    QList<qsizetype> semicolons;
    Scan(
        text, [&](qsizetype, qsizetype) { semicolons.clear(); },
        [&](qsizetype at) {
            if (text.at(at) != u';')
                semicolons.clear();
            else
                semicolons.append(at);
        });
    return semicolons;
}

bool EndsInLineComment(const QString& text)
{
    return Scan(text, [](qsizetype, qsizetype) {}, [](qsizetype) {});
}

} // namespace SqlOuterLevel
