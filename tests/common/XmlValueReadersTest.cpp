/*
 * Tests the helpers that read a child element of an XML node. IXmlValorStr finds the child and
 * returns its trimmed text with references resolved. IXmlValorInt and IXmlValorReal parse a
 * leading number from that child's text. IXMLFind_Child_Node returns the last child whose name
 * matches without case. The node searched is the root of an XmlDoc, and only its direct children
 * count. A missing child, or one whose content is not plain text, reads as empty or zero.
 */
#include "common/Funciones_Xml.h"
#include "XmlDoc.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One lookup: a label, the document text, the name asked for and the text expected.
struct LookupCase {
    const char* what;
    QString document;
    QString name;
    QString text;
};

TEST(XmlValorStrTest, FindsTheChildByExactNameThenByNameWithoutCase)
{
    // The expected values show two steps. First comes the first child whose name matches exactly,
    // local or qualified, and that child ends the search even when it is empty or not text. A
    // child in the parent's namespace, compared without case, is taken ahead of an earlier one in
    // another namespace. Failing that, the last child whose local name matches without case is
    // taken, with case folded only for a to z.
    const LookupCase cases[] = {
        {"first of two exact", "<r><Alias>one</Alias><Alias>two</Alias></r>", "Alias", "one"},
        {"last of case variants", "<r><ALIAS>one</ALIAS><alias>two</alias></r>", "Alias", "two"},
        {"empty exact child stops the search", "<r><Alias/><ALIAS>x</ALIAS></r>", "Alias", ""},
        {"exact child not text stops the search", "<r><Alias><b>y</b></Alias><ALIAS>x</ALIAS></r>", "Alias", ""},
        {"exact by local name", "<r xmlns:x=\"urn:x\"><x:Alias>v</x:Alias></r>", "Alias", "v"},
        {"exact by qualified name", "<r xmlns:x=\"urn:x\"><x:Alias>v</x:Alias></r>", "x:Alias", "v"},
        {"unknown prefix in the name", "<r xmlns:x=\"urn:x\"><x:Alias>v</x:Alias></r>", "y:Alias", ""},
        {"only the parent's namespace counts",
         "<r xmlns=\"urn:a\" xmlns:o=\"urn:o\"><o:Alias>other</o:Alias><Alias>mine</Alias></r>", "Alias", "mine"},
        {"namespaces compared without case",
         "<r xmlns=\"urn:A\"><Alias xmlns=\"URN:a\">one</Alias><ALIAS>two</ALIAS></r>", "Alias", "one"},
        {"another namespace found by the second step",
         "<r xmlns=\"urn:a\" xmlns:o=\"urn:o\"><o:Alias>x</o:Alias></r>", "Alias", "x"},
        {"accented letters keep their case", "<r><AÑO>1</AÑO></r>", "año", ""},
        {"name is not trimmed", "<r><v>1</v></r>", " v", ""},
        {"missing child", "<r><w>1</w></r>", "v", ""},
        {"trimmed text", "<r><v> \t X \r\n </v></r>", "v", "X"},
        {"references resolved", "<r><v>a &amp; b &#65;</v></r>", "v", "a & b A"},
        {"CDATA only", "<r><v><![CDATA[x]]></v></r>", "v", ""},
        {"comment and text", "<r><v><!--c-->x</v></r>", "v", ""},
        {"nested element", "<r><v><w>x</w></v></r>", "v", ""},
        {"deeper elements are not children", "<r><w><v>x</v></w></r>", "v", ""},
    };
    for (const LookupCase& c : cases) {
        // doc stays in scope for the whole call, since its nodes depend on the document.
        const XmlDoc doc(c.document);
        EXPECT_EQ(IXmlValorStr(doc.Root(), c.name), c.text) << c.what;
    }
}

TEST(IXMLFindChildNodeTest, FindsTheLastChildByNameWithoutPrefixOrCase)
{
    const XmlDoc doc(QStringLiteral(
        "<r xmlns:x=\"urn:x\"><Item>1</Item><ITEM>2</ITEM><x:item>3</x:item><AÑO>4</AÑO></r>"));
    // The last of Item, ITEM and x:item wins, and its NodeName keeps the prefix.
    EXPECT_EQ(IXMLFind_Child_Node(doc.Root(), QStringLiteral("item")).NodeName(), QStringLiteral("x:item"));
    EXPECT_EQ(IXMLFind_Child_Node(doc.Root(), QStringLiteral("ITEM")).Text(), QStringLiteral("3"));
    // A prefixed name is compared as it stands, so x:item matches nothing. Ñ and ñ are not folded
    // together, and a null parent gives a null node.
    EXPECT_TRUE(IXMLFind_Child_Node(doc.Root(), QStringLiteral("x:item")).IsNull());
    EXPECT_TRUE(IXMLFind_Child_Node(doc.Root(), QStringLiteral("año")).IsNull());
    EXPECT_FALSE(IXMLFind_Child_Node(doc.Root(), QStringLiteral("AÑO")).IsNull());
    EXPECT_TRUE(IXMLFind_Child_Node(doc.Root(), QStringLiteral("missing")).IsNull());
    EXPECT_TRUE(IXMLFind_Child_Node(IXMLNode(), QStringLiteral("item")).IsNull());
}

struct IntCase {
    QString content;
    int value;
};

TEST(XmlValorIntTest, ReadsTheLeadingIntegerWithItsSign)
{
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    // The text is trimmed, then an optional sign is read, then an optional hex prefix $, x or 0x,
    // then digits up to the first other character. -$1F gives -31, and values beyond int are
    // clamped, so 2147483648 and $FFFFFFFFFF both give Max. A sign or prefix with no digits, or a
    // leading letter as in A1, gives 0.
    const IntCase cases[] = {
        {" 42 ", 42}, {"-12", -12}, {"+7", 7}, {"$1F", 31}, {"-0x10", -16}, {"x1f", 31}, {"0X1f", 31},
        {"-$1F", -31}, {"$1Fz", 31},
        {"-12a", -12}, {"12.9", 12}, {"-12.5", -12}, {"1 2", 1},
        {"1&lt;2", 12},  // "<" is dropped before reading
        {"1&amp;2", 1},  // "&" becomes "&amp;"
        {"5\r\n6", 56},  // line breaks are dropped
        {"&#9;&#32;42", 42},
        {"", 0}, {"abc", 0}, {"-", 0}, {"$", 0}, {"0x", 0}, {"A1", 0},
        {"2147483647", Max}, {"2147483648", Max}, {"-2147483648", Min}, {"-2147483649", Min},
        {"99999999999999999999999", Max}, {"$FFFFFFFFFF", Max},
    };
    for (const IntCase& c : cases) {
        const XmlDoc doc = ValueDoc(c.content);
        EXPECT_EQ(IXmlValorInt(doc.Root(), QStringLiteral("v")), c.value) << c.content.toStdString();
    }
}

struct RealCase {
    QString content;
    double value;
};

TEST(XmlValorRealTest, ReadsTheLeadingNumberWithPointAndExponent)
{
    constexpr double Max = std::numeric_limits<double>::max();
    // The text is cleaned the same way as for integers, then read as a decimal number with an
    // optional point and exponent. An unfinished exponent as in 1e or 1.5E+ is ignored, and ','
    // and '_' end the number. 0x10 reads only its 0, and inf and nan are not accepted. Overflow
    // clamps to ±Max and underflow gives 0.
    const RealCase cases[] = {
        {"12.5", 12.5}, {" -1.5E3 ", -1500}, {"1E5", 100000}, {"-.5e-1", -0.05}, {"+2.5", 2.5},
        {".5", 0.5}, {"5.", 5}, {"1234.50", 1234.5},
        {"12.5x", 12.5}, {"-3a", -3}, {"1,5", 1}, {"1e", 1}, {"1.5E+", 1.5}, {"1.2.3", 1.2},
        {"1_000", 1}, {"0x10", 0}, {"1&lt;5", 15}, {"&#32;7", 7},
        {"", 0}, {".", 0}, {"-", 0}, {"abc", 0}, {"e5", 0}, {"inf", 0}, {"nan", 0},
        {"1e400", Max}, {"-1e400", -Max}, {"1e-400", 0},
    };
    for (const RealCase& c : cases) {
        const XmlDoc doc = ValueDoc(c.content);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so values such as -0.05 need not
        // match bit for bit.
        EXPECT_DOUBLE_EQ(IXmlValorReal(doc.Root(), QStringLiteral("v")), c.value) << c.content.toStdString();
    }
}

TEST(XmlValorNumberTest, MissingOrNonTextChildReadsAsZero)
{
    // No document has a text-only v child: it is missing, empty, CDATA, a comment before text, or
    // a nested element.
    const QString documents[] = {
        "<r><w>5</w></r>", "<r><v/></r>", "<r><v><![CDATA[5]]></v></r>", "<r><v><!--c-->5</v></r>",
        "<r><v><w>5</w></v></r>",
    };
    for (const QString& text : documents) {
        const XmlDoc doc(text);
        EXPECT_EQ(IXmlValorInt(doc.Root(), QStringLiteral("v")), 0) << text.toStdString();
        EXPECT_EQ(IXmlValorReal(doc.Root(), QStringLiteral("v")), 0.0) << text.toStdString();
        EXPECT_EQ(IXmlValorStr(doc.Root(), QStringLiteral("v")), QString()) << text.toStdString();
    }
}

TEST(XmlValorNumberTest, NumbersFoundByNameWithoutCase)
{
    // Both children differ from the names asked in case, and FIELDSIZE also has a prefix, so the
    // numbers come from the second, case-blind step.
    const XmlDoc doc(QStringLiteral("<r xmlns:s=\"urn:s\"><s:FIELDSIZE>40</s:FIELDSIZE><ERROR>1.5</ERROR></r>"));
    EXPECT_EQ(IXmlValorInt(doc.Root(), QStringLiteral("FieldSize")), 40);
    EXPECT_EQ(IXmlValorReal(doc.Root(), QStringLiteral("Error")), 1.5);
}

} // namespace
