/*
 * Checks EscXml on texts with a length limit. Accented letters lose their accent, including UTF-8
 * sequences misread as Windows-1252, while ü, Ü and ç are kept. Every '&' is escaped, even one
 * that already starts a reference. '<', '>', line breaks and other control characters are dropped.
 * The text is cut to largo characters when largo is positive and shorter than it, and only then
 * trimmed.
 */
#include "common/Funciones_Xml.h"

#include <gtest/gtest.h>

namespace {

struct EscCase {
    QString source;
    int largo;
    QString result;
};

TEST(EscXmlTest, CleansEscapesCutsAndTrims)
{
    const EscCase cases[] = {
        {QStringLiteral(u"  Peña & Cía <x>\r\n"), 0, "Pena &amp; Cia x"},
        {"a&amp;b", 0, "a&amp;amp;b"},
        {"&lt;", 0, "&amp;lt;"},
        {"ABCDEF", 3, "ABC"},
        {"  ABC", 3, "A"},  // the cut comes before the trim
        {"ABC", -1, "ABC"},
        {"ABC", 10, "ABC"},
        {QStringLiteral(u"ÁÉÍÓÚáéíóúÑñ"), 0, "AEIOUaeiouNn"},
        // UTF-8 letters read as Windows-1252.
        {QStringLiteral(u"Ã±Ã³Ã\u00ADÃ‘"), 0, "noiN"},
        {QStringLiteral(u"Ã\u0081rbol"), 0, "Arbol"},
        {QStringLiteral(u"xÃy"), 0, "xAy"},
        {QStringLiteral(u"x\u0081y"), 0, "xy"},
        {QStringLiteral(u"üÜç"), 0, QStringLiteral(u"üÜç")},
        {"a\nb\rc", 0, "abc"},
        {QStringLiteral(u"\tX\u0001"), 0, "X"},
        {QStringLiteral(u"a\u00A0"), 0, QStringLiteral(u"a\u00A0")}, // only U+0020 and below are trimmed
        {"", 0, ""},
        {"<<>>", 0, ""},
    };
    for (const EscCase& c : cases)
        EXPECT_EQ(EscXml(c.source, c.largo), c.result) << c.source.toStdString() << " / " << c.largo;
}

} // namespace
