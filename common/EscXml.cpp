// The cleaning of text read from XML before it is taken as a number.
#include "common/Funciones_Xml.h"

#include "platform/TextRules.h"

namespace {

struct Replacement {
    QString from;
    QString to;
};

// Applied in this order, each on the result of the one before. The pairs
// starting with U+00C3 are UTF-8 letters that were read as Windows-1252.
const QList<Replacement>& Replacements()
{
    static const QList<Replacement> table = {
        {QStringLiteral("&"), QStringLiteral("&amp;")},
        {QStringLiteral("<"), QString()},
        {QStringLiteral(">"), QString()},
        {QStringLiteral(u"\u00C1"), QStringLiteral("A")},
        {QStringLiteral(u"\u00C9"), QStringLiteral("E")},
        {QStringLiteral(u"\u00CD"), QStringLiteral("I")},
        {QStringLiteral(u"\u00D3"), QStringLiteral("O")},
        {QStringLiteral(u"\u00DA"), QStringLiteral("U")},
        {QStringLiteral(u"\u00E1"), QStringLiteral("a")},
        {QStringLiteral(u"\u00E9"), QStringLiteral("e")},
        {QStringLiteral(u"\u00ED"), QStringLiteral("i")},
        {QStringLiteral(u"\u00F3"), QStringLiteral("o")},
        {QStringLiteral(u"\u00FA"), QStringLiteral("u")},
        {QStringLiteral(u"\u00D1"), QStringLiteral("N")},
        {QStringLiteral(u"\u00F1"), QStringLiteral("n")},
        {QStringLiteral(u"\u00C3\u00B1"), QStringLiteral("n")},
        {QStringLiteral(u"\u00C3\u00B3"), QStringLiteral("o")},
        {QStringLiteral(u"\u00C3\u00AD"), QStringLiteral("i")},
        {QStringLiteral(u"\u00C3\u2018"), QStringLiteral("N")},
        {QStringLiteral("\n"), QString()},
        {QStringLiteral("\r"), QString()},
        {QStringLiteral(u"\u00C3"), QStringLiteral("A")},
        {QStringLiteral(u"\u0081"), QString()},
    };
    return table;
}

} // namespace

QString EscXml(const QString& source, int largo)
{
    QString text = source;
    for (const Replacement& r : Replacements())
        text.replace(r.from, r.to);
    // The cut comes before the trim, so leading blanks count toward largo.
    if (largo > 0)
        text.truncate(largo);
    return TextRules::Trim(text);
}
