#include "db/SqlText.h"

#include "common/Funciones_Xml.h"
#include "db/SqlOuterLevel.h"
#include "platform/TextRules.h"
#include "platform/Classes.h"

#include <algorithm>

QString Saco_espacios_de_mas(const QString& s)
{
    QString result = s;
    while (result.contains(QLatin1String("  ")))
        result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

namespace SqlText {

namespace {

QString Word(const QString& text, int n)
{
    return Funciones_Xml::saco_campo(text, n, u' ', QChar(0), false);
}

bool IsNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Index of the first whole word "ORDER" (start or blank before it, blank after it).
qsizetype OrderWord(const QString& upper)
{
    const QString word = QStringLiteral("ORDER");
    for (qsizetype at = upper.indexOf(word); at >= 0; at = upper.indexOf(word, at + 1)) {
        const bool startsWord = at == 0 || upper.at(at - 1) == u' ';
        const qsizetype after = at + word.size();
        const bool endsWord = after < upper.size() && upper.at(after) == u' ';
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}

QString WordAfter(const QList<SqlOuterLevel::Word>& words, qsizetype i)
{
    return i + 1 < words.size() ? words.at(i + 1).upper : QString();
}

QString WordBefore(const QList<SqlOuterLevel::Word>& words, qsizetype i, qsizetype back = 1)
{
    return i - back >= 0 ? words.at(i - back).upper : QString();
}

// TOP n stands right after SELECT, or after its DISTINCT or ALL; elsewhere TOP
// is a name.
bool IsTop(const QList<SqlOuterLevel::Word>& words, qsizetype i)
{
    if (words.at(i).upper != u"TOP")
        return false;
    const QString before = WordBefore(words, i);
    return before == u"SELECT"
        || ((before == u"DISTINCT" || before == u"ALL") && WordBefore(words, i, 2) == u"SELECT");
}

// OFFSET skips rows when a number, a parameter or a bracketed value follows it
// ("OFFSET 5", "OFFSET ? ROWS", "OFFSET @n ROWS"); elsewhere OFFSET is a name.
bool IsOffset(const QString& text, const QList<SqlOuterLevel::Word>& words, qsizetype i)
{
    const SqlOuterLevel::Word& word = words.at(i);
    if (word.upper != u"OFFSET")
        return false;
    qsizetype after = word.at + word.upper.size();
    while (after < text.size() && text.at(after) <= u' ')
        ++after;
    return after < text.size()
        && (text.at(after).isDigit() || QStringLiteral("?:@$(").contains(text.at(after)));
}

// A call followed by OVER (after its FILTER clause, where it has one) is a
// window function: it gives a value on every row and folds none.
bool IsWindowed(const QList<SqlOuterLevel::Word>& words, qsizetype i)
{
    QString next = WordAfter(words, i);
    if (next == u"FILTER")
        next = WordAfter(words, i + 1);
    return next == u"OVER";
}

bool IsAggregateCall(const QList<SqlOuterLevel::Word>& words, qsizetype i)
{
    static const QStringList aggregates = {
        "AVG", "COUNT", "MAX", "MIN", "SUM", "TOTAL", "GROUP_CONCAT", "STRING_AGG", "LISTAGG", "ARRAY_AGG",
        "JSON_ARRAYAGG", "JSON_OBJECTAGG", "JSON_GROUP_ARRAY", "JSON_GROUP_OBJECT", "BIT_AND", "BIT_OR",
        "BIT_XOR", "STD", "STDDEV", "STDDEV_POP", "STDDEV_SAMP", "VARIANCE", "VAR_POP", "VAR_SAMP", "EVERY",
    };
    return words.at(i).call && aggregates.contains(words.at(i).upper) && !IsWindowed(words, i);
}

// Whether a part of a select list calls an aggregate function, at its own level
// or inside parentheses ("coalesce(max(a), 0)", "(count(*))"), but not inside a
// subquery, whose aggregate folds the subquery's rows only.
bool CallsAggregate(const QString& part, SqlOuterLevel::Engine engine)
{
    const QList<SqlOuterLevel::Word> words = SqlOuterLevel::Words(part, engine);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (IsAggregateCall(words, i))
            return true;
    }
    for (const SqlOuterLevel::Span& span : SqlOuterLevel::Parentheses(part, engine)) {
        const QString inside = part.mid(span.begin, span.end - span.begin);
        const QList<SqlOuterLevel::Word> insideWords = SqlOuterLevel::Words(inside, engine);
        const bool subquery = std::any_of(insideWords.cbegin(), insideWords.cend(),
                                          [](const SqlOuterLevel::Word& word) { return word.upper == u"SELECT"; });
        if (!subquery && CallsAggregate(inside, engine))
            return true;
    }
    return false;
}

// Whether the outer select list (from the first SELECT to the FROM after it)
// calls an aggregate function: without GROUP BY its rows fold into one.
bool SelectListCallsAggregate(const QString& text, const QList<SqlOuterLevel::Word>& words,
                              SqlOuterLevel::Engine engine)
{
    qsizetype i = 0;
    while (i < words.size() && words.at(i).upper != u"SELECT")
        ++i;
    if (i == words.size())
        return false;
    const qsizetype begin = words.at(i).at + words.at(i).upper.size();
    while (i < words.size() && words.at(i).upper != u"FROM")
        ++i;
    const qsizetype end = i < words.size() ? words.at(i).at : text.size();
    return CallsAggregate(text.mid(begin, end - begin), engine);
}

// Whether the statement as a whole gives fewer rows than its FROM and WHERE
// select, or more: rows folded (DISTINCT, GROUP BY, HAVING, an aggregate),
// limited (LIMIT, TOP, OFFSET, FETCH FIRST or NEXT) or joined with another
// query's.
bool FoldsOrLimitsRows(const QString& text, const QList<SqlOuterLevel::Word>& words, SqlOuterLevel::Engine engine)
{
    static const QStringList alone = {"DISTINCT", "DISTINCTROW", "HAVING", "LIMIT", "UNION", "INTERSECT",
                                      "EXCEPT", "MINUS"};
    if (SelectListCallsAggregate(text, words, engine))
        return true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i).upper;
        const QString next = WordAfter(words, i);
        if (alone.contains(word) || IsTop(words, i) || IsOffset(text, words, i) || (word == u"GROUP" && next == u"BY")
            || (word == u"FETCH" && (next == u"FIRST" || next == u"NEXT")))
            return true;
    }
    return false;
}

// Where the final ORDER BY begins, or the text's end when there is none. An
// ORDER BY with a row limit (TOP before it, LIMIT, OFFSET or FETCH after it)
// stays: it decides which rows the limit takes (and which tie), and the engines
// accept it inside a derived table with its limit.
qsizetype FinalOrderBy(const QString& text, const QList<SqlOuterLevel::Word>& words)
{
    static const QStringList limits = {"LIMIT", "FETCH", "ROWS"};
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (IsTop(words, i))
            return text.size();
    }
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        if (limits.contains(words.at(i).upper) || IsOffset(text, words, i))
            return text.size();
        if (words.at(i).upper == u"ORDER" && WordAfter(words, i) == u"BY")
            return words.at(i).at;
    }
    return text.size();
}

// "select count(*) from (<text>) t": no AS before the name, which Oracle
// refuses, no final ORDER BY, which SQL Server refuses in a derived table
// without TOP, and no ";" that ends the statement.
QString DerivedCount(const QString& text, const QList<SqlOuterLevel::Word>& words, SqlOuterLevel::Engine engine)
{
    QString inner = text.left(FinalOrderBy(text, words));
    const QList<qsizetype> semicolons = SqlOuterLevel::FinalSemicolons(inner, engine);
    for (qsizetype i = semicolons.size() - 1; i >= 0; --i)
        inner.remove(semicolons.at(i), 1);
    while (!inner.isEmpty() && inner.back() <= u' ')
        inner.chop(1);
    if (SqlOuterLevel::EndsInLineComment(inner, engine))
        inner += QStringLiteral("\r\n");
    return QStringLiteral("select count(*) from (") + inner + QStringLiteral(") t");
}

// "select count(*) " and the text from its first " FROM " on, its lines joined
// into one (a CR becomes a blank, an LF goes), cut before the word ORDER. The
// comments are gone already, so none of them can swallow the lines after it,
// nor hold the FROM or the ORDER that is taken.
QString JoinedCount(QString text)
{
    text.replace(u'\r', u' ');
    text.remove(u'\n');

    const qsizetype from = TextRules::UpperAscii(text).indexOf(QLatin1String(" FROM "));
    QString count = QStringLiteral("select count(*) ") + (from >= 0 ? text.mid(from) : text);
    const qsizetype order = OrderWord(TextRules::UpperAscii(count));
    if (order >= 0)
        count.truncate(order);
    return count;
}

QString ParameterName(const QString& line)
{
    return line.section(u'=', 0, 0);
}

// The value of the first queued line whose name matches, letter case aside.
QString FirstValue(const QStringList& parameters, const QString& name)
{
    const QString wanted = TextRules::UpperAscii(name);
    for (const QString& line : parameters) {
        if (TextRules::UpperAscii(ParameterName(line)) == wanted)
            return line.mid(line.indexOf(u'=') + 1);
    }
    return QString();
}

QString ReplacePlaceholder(const QString& line, const QString& placeholder, const QString& value)
{
    const QString upperLine = TextRules::UpperAscii(line);
    const QString upperPlaceholder = TextRules::UpperAscii(placeholder);
    QString result;
    qsizetype from = 0;
    for (qsizetype at = upperLine.indexOf(upperPlaceholder); at >= 0;
         at = upperLine.indexOf(upperPlaceholder, at + 1)) {
        if (at < from)
            continue;
        const qsizetype after = at + placeholder.size();
        if (after < line.size() && IsNameCharacter(line.at(after)))
            continue;
        result += line.mid(from, at - from);
        result += value;
        from = after;
    }
    result += line.mid(from);
    return result;
}

} // namespace

QString ChangedTable(const QString& consulta)
{
    QString text = consulta;
    text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    text = TextRules::UpperAscii(TextRules::Trim(Saco_espacios_de_mas(text)));

    const QString first = Word(text, 1);
    if (first == u"UPDATE")
        return Word(text, 2);
    if (first == u"DELETE")
        return Word(text, 2) == u"FROM" ? Word(text, 3) : Word(text, 2);
    if (first == u"INSERT")
        return Word(text, 2) == u"INTO" ? Word(text, 3) : Word(text, 2);
    return QString();
}

QString CountStatement(const QStringList& sql, SqlOuterLevel::Engine engine)
{
    const QString text = Strings::Text(sql);
    const QList<SqlOuterLevel::Word> words = SqlOuterLevel::Words(text, engine);
    if (FoldsOrLimitsRows(text, words, engine))
        return DerivedCount(text, words, engine);
    return JoinedCount(SqlOuterLevel::WithoutComments(text, engine));
}

bool CountsOverDerivedTable(const QStringList& sql, SqlOuterLevel::Engine engine)
{
    const QString text = Strings::Text(sql);
    return FoldsOrLimitsRows(text, SqlOuterLevel::Words(text, engine), engine);
}

void SubstituteParameters(const QStringList& parameters, QStringList& sql)
{
    for (const QString& parameter : parameters) {
        const QString name = ParameterName(parameter);
        const QString placeholder = u':' + name;
        const QString value = FirstValue(parameters, name);
        for (QString& line : sql)
            line = ReplacePlaceholder(line, placeholder, value);
    }
}

} // namespace SqlText
