#include "db/SqlText.h"

#include "common/Funciones_Xml.h"
#include "platform/TextRules.h"
#include "platform/Classes.h"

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

QString CountStatement(const QStringList& sql)
{
    QString text = Strings::Text(sql);
    text.replace(u'\r', u' ');
    text.remove(u'\n');

    const qsizetype from = TextRules::UpperAscii(text).indexOf(QLatin1String(" FROM "));
    QString count = QStringLiteral("select count(*) ") + (from >= 0 ? text.mid(from) : text);
    const qsizetype order = OrderWord(TextRules::UpperAscii(count));
    if (order >= 0)
        count.truncate(order);
    return count;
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
