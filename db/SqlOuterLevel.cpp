#include "db/SqlOuterLevel.h"

#include "platform/TextRules.h"

namespace SqlOuterLevel {

namespace {

constexpr auto Ignore = [](auto...) {};

bool IsWordCharacter(QChar c, Engine engine)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || (c == u'#' && engine != Engine::MariaDb);
}

bool IsBlankOrControl(QChar c)
{
    return c <= u' ' || c == QChar(0x7F);
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QChar At(const QString& text, qsizetype i)
{
    return i < text.size() ? text.at(i) : QChar();
}

bool BeginsLineComment(const QString& text, qsizetype i, Engine engine)
{
    const QChar c = text.at(i);
    const bool dashes = c == u'-' && At(text, i + 1) == u'-';
    switch (engine) {
    case Engine::MariaDb:
        return c == u'#' || (dashes && IsBlankOrControl(At(text, i + 2)));
    case Engine::Sqlite:
        return dashes;
    case Engine::Other:
        break;
    }
    return dashes || (c == u'#' && !IsWordCharacter(At(text, i + 1), engine));
}

// The length of the opening of a comment whose content MariaDB runs: "/*!" or
// "/*M!", with the version number (five or six digits) that may follow; 0 when
// no such comment begins at i. Fewer than five digits are no version but code.
// MariaDB skips the versions of MySQL 5.7 and later in the "/*!" form; the
// others it takes as reached.
qsizetype CodeCommentOpening(const QString& text, qsizetype i)
{
    if (At(text, i) != u'/' || At(text, i + 1) != u'*')
        return 0;
    const bool mariaDbOnly = At(text, i + 2) == u'M' && At(text, i + 3) == u'!';
    if (!mariaDbOnly && At(text, i + 2) != u'!')
        return 0;
    const qsizetype code = i + (mariaDbOnly ? 4 : 3);
    qsizetype digits = 0;
    while (digits < 6 && IsAsciiDigit(At(text, code + digits)))
        ++digits;
    if (digits < 5)
        return code - i;
    const int version = QStringView(text).mid(code, digits).toInt();
    if (!mariaDbOnly && version >= 50700 && version <= 99999)
        return 0;
    return code + digits - i;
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

// Walks the text once, calling word(at, end) for each word at depth 0,
// comment(at, end) for each comment (a line comment ends before its line
// break), and mark(at) for every other character that is neither blank nor
// inside a comment (a quoted text or name gives one mark, at its opening
// quote). The markers of MariaDB's code comments are none of these. Gives
// whether the text ended inside a line comment.
template <typename OnWord, typename OnMark, typename OnComment>
bool Scan(const QString& text, Engine engine, OnWord word, OnMark mark, OnComment comment)
{
    const qsizetype n = text.size();
    int depth = 0;
    bool inCodeComment = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = At(text, i + 1);
        const qsizetype codeOpening = engine == Engine::MariaDb ? CodeCommentOpening(text, i) : 0;
        if (codeOpening > 0 && !inCodeComment) {
            inCodeComment = true;
            i += codeOpening;
        } else if (inCodeComment && c == u'*' && next == u'/') {
            inCodeComment = false;
            i += 2;
        } else if (BeginsLineComment(text, i, engine)) {
            const qsizetype end = text.indexOf(u'\n', i);
            comment(i, end < 0 ? n : end);
            if (end < 0)
                return true;
            i = end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            comment(i, end < 0 ? n : end + 2);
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
        } else if (IsWordCharacter(c, engine)) {
            qsizetype end = i + 1;
            while (end < n && IsWordCharacter(text.at(end), engine))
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

Engine EngineNamed(const QString& dbmsName)
{
    if (dbmsName.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
        || dbmsName.contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
        return Engine::MariaDb;
    if (dbmsName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return Engine::Sqlite;
    return Engine::Other;
}

QList<Word> Words(const QString& text, Engine engine)
{
    QList<Word> words;
    const auto onWord = [&](qsizetype at, qsizetype end) {
        qsizetype after = end;
        while (after < text.size() && text.at(after) <= u' ')
            ++after;
        words.append({at, TextRules::UpperAscii(text.mid(at, end - at)), At(text, after) == u'('});
    };
    Scan(text, engine, onWord, Ignore, Ignore);
    return words;
}

QList<Span> Parentheses(const QString& text, Engine engine)
{
    QList<Span> spans;
    int depth = 0;
    qsizetype begin = 0;
    const auto onMark = [&](qsizetype at) {
        if (text.at(at) == u'(' && depth++ == 0)
            begin = at + 1;
        else if (text.at(at) == u')' && depth > 0 && --depth == 0)
            spans.append({begin, at});
    };
    Scan(text, engine, Ignore, onMark, Ignore);
    return spans;
}

QList<qsizetype> FinalSemicolons(const QString& text, Engine engine)
{
    QList<qsizetype> semicolons;
    const auto onMark = [&](qsizetype at) {
        if (text.at(at) != u';')
            semicolons.clear();
        else
            semicolons.append(at);
    };
    Scan(text, engine, [&](qsizetype, qsizetype) { semicolons.clear(); }, onMark, Ignore);
    return semicolons;
}

bool EndsInLineComment(const QString& text, Engine engine)
{
    return Scan(text, engine, Ignore, Ignore, Ignore);
}

QString WithoutComments(const QString& text, Engine engine)
{
    QString result;
    qsizetype from = 0;
    Scan(text, engine, Ignore, Ignore, [&](qsizetype at, qsizetype end) {
        result += QStringView(text).mid(from, at - from);
        result += u' ';
        from = end;
    });
    result += QStringView(text).mid(from);
    return result;
}

} // namespace SqlOuterLevel
