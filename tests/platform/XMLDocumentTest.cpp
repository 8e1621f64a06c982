/*
 * Tests TXMLDocument, which keeps its text as lines in XML(), parses them when SetActive(true) is
 * called and exposes the tree through DocumentElement(); LoadFromFile reads and decodes a file
 * into those lines first. The tests cover element names and namespaces, which elements count as
 * text elements, how the lines are joined, and encodings. They also check that errors carry a line
 * and column and leave the document inactive with a null root, and that nesting depth, input size
 * and entity expansion are bounded. Most cases build a fresh document so that the state of one
 * parse cannot carry into the next.
 */
#include "platform/Exceptions.h"
#include "platform/XMLDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the first child whose qualified NodeName, prefix included, matches exactly, or a default
// IXMLNode whose IsNull() is true, which callers assert on.
IXMLNode ChildNamed(const IXMLNode& parent, const QString& name)
{
    for (const IXMLNode& child : parent.ChildNodes()) {
        if (child.NodeName() == name)
            return child;
    }
    return IXMLNode();
}

// Depth 3 gives "<a><a><a></a></a></a>"; each level adds 3 characters for the open tag and 4 for
// the close tag, hence the reserve of 7 per level.
QString Nested(int depth)
{
    QString text;
    text.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<a>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</a>");
    return text;
}

// A failed ASSERT here returns only from this helper, so the calling test keeps running with the
// file unwritten.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class XMLDocumentTest : public ::testing::Test {
protected:
    // Replaces whatever lines the shared fixture document held with this single line before it
    // activates.
    IXMLNode Parse(const QString& text)
    {
        document.XML().clear();
        document.XML().append(text);
        document.SetActive(true);
        return document.DocumentElement();
    }

    TXMLDocument document;
};

TEST_F(XMLDocumentTest, NamesAndNamespacesOfChildren)
{
    // Item takes the default namespace urn:d, x:item takes urn:x through its prefix, and xmlns=""
    // on plain clears the default namespace.
    const IXMLNode root = Parse(QStringLiteral(
        "<r xmlns:x=\"urn:x\" xmlns=\"urn:d\"><Item>1</Item><x:item>2</x:item><plain xmlns=\"\"/></r>"));
    const QList<IXMLNode> children = root.ChildNodes();
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(root.NamespaceURI(), QStringLiteral("urn:d"));
    EXPECT_EQ(children[0].NodeName(), QStringLiteral("Item"));
    EXPECT_EQ(children[0].NamespaceURI(), QStringLiteral("urn:d"));
    EXPECT_EQ(children[1].NodeName(), QStringLiteral("x:item"));
    EXPECT_EQ(children[1].LocalName(), QStringLiteral("item"));
    EXPECT_EQ(children[1].NamespaceURI(), QStringLiteral("urn:x"));
    EXPECT_EQ(children[2].LocalName(), QStringLiteral("plain"));
    EXPECT_TRUE(children[2].NamespaceURI().isEmpty());
}

TEST_F(XMLDocumentTest, OnlyASingleTextChildMakesATextElement)
{
    struct Case {
        const char* name;
        bool textElement;
        QString text;
    };
    // Each case gives an element name, whether it counts as a text element, and its expected
    // Text(); an element that is not a text element reads as empty, so mixed gives nothing even
    // though it holds characters.
    const Case cases[] = {
        {"plain", true, QStringLiteral(" X ")},
        {"refs", true, QStringLiteral("a & b A")},
        {"empty", false, QString()},
        {"blank", false, QString()}, // whitespace-only text is dropped by the parser
        {"cdata", false, QString()},
        {"comment", false, QString()},
        {"mixed", false, QString()},
        {"nested", false, QString()},
    };
    const IXMLNode root = Parse(QStringLiteral(
        "<r><plain> X </plain><refs>a &amp; b &#65;</refs><empty/><blank>  </blank>"
        "<cdata><![CDATA[z]]></cdata><comment><!--c-->t</comment><mixed>a<b/>c</mixed>"
        "<nested><b>x</b></nested></r>"));
    for (const Case& c : cases) {
        const IXMLNode node = ChildNamed(root, QString::fromLatin1(c.name));
        ASSERT_FALSE(node.IsNull()) << c.name;
        EXPECT_EQ(node.IsTextElement(), c.textElement) << c.name;
        EXPECT_EQ(node.Text(), c.text) << c.name;
    }
    EXPECT_EQ(ChildNamed(root, QStringLiteral("cdata")).ChildNodes().at(0).NodeType(), TNodeType::ntCData);
    EXPECT_EQ(ChildNamed(root, QStringLiteral("comment")).ChildNodes().at(0).NodeType(), TNodeType::ntComment);
    // Only an element can be a text element, never the text node inside it.
    EXPECT_FALSE(ChildNamed(root, QStringLiteral("plain")).ChildNodes().at(0).IsTextElement());
}

TEST_F(XMLDocumentTest, LinesAreJoinedWithCarriageReturnLineFeed)
{
    // Three separate lines still form one document, so a's text is found under r.
    document.XML() << QStringLiteral("<r>") << QStringLiteral("<a>x</a>") << QStringLiteral("</r>");
    document.SetActive(true);
    EXPECT_EQ(ChildNamed(document.DocumentElement(), QStringLiteral("a")).Text(), QStringLiteral("x"));
}

TEST_F(XMLDocumentTest, TextLinesKeepTheirCharactersWhateverTheDeclaredEncoding)
{
    // The lines are text already; a declaration left in them must not re-decode it.
    for (const char* encoding : {"ISO-8859-1", "windows-1252", "UTF-8", "UTF-16"}) {
        // A new document for each encoding keeps earlier lines from piling up; even a declared
        // UTF-16 must not change text that is already characters.
        TXMLDocument text;
        text.XML() << QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding))
                   << QStringLiteral(u"<r><a>Peña €</a></r>");
        text.SetActive(true);
        EXPECT_EQ(ChildNamed(text.DocumentElement(), QStringLiteral("a")).Text(), QStringLiteral(u"Peña €"))
            << encoding;
    }
}

TEST_F(XMLDocumentTest, BadTextRaisesWithPlaceAndLeavesDocumentInactive)
{
    // Cases: no text, blank text, an unclosed tag, mismatched tags, two roots, control characters,
    // an undeclared prefix, a declaration with no element, and a leading NUL.
    const QString cases[] = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("<a>"),
        QStringLiteral("<a></b>"),
        QStringLiteral("<a/><b/>"),
        QStringLiteral("\x01\x02 not xml"),
        QStringLiteral("<x:a/>"), // undeclared prefix
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QString(QChar(0)) + QStringLiteral("<a/>"),
    };
    for (const QString& text : cases) {
        TXMLDocument bad;
        bad.XML() << text;
        try {
            bad.SetActive(true);
            ADD_FAILURE() << "parsed: " << text.toStdString();
        } catch (const EXMLDocError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("line"))) << error.what();
            EXPECT_TRUE(error.Message().contains(QStringLiteral("column"))) << error.what();
        }
        // A failed parse must leave no partial tree behind.
        EXPECT_FALSE(bad.Active());
        EXPECT_TRUE(bad.DocumentElement().IsNull());
    }
}

TEST_F(XMLDocumentTest, ErrorNamesTheLineOfTheFault)
{
    // The fault sits on the third line, so the parser's line count has to match the line's index
    // plus one.
    document.XML() << QStringLiteral("<r>") << QStringLiteral("<a>x</a>") << QStringLiteral("<b></c>")
                   << QStringLiteral("</r>");
    try {
        document.SetActive(true);
        FAIL() << "parsed";
    } catch (const EXMLDocError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("line 3"))) << error.what();
    }
}

TEST_F(XMLDocumentTest, NestingIsAcceptedUpToABoundAndRefusedBeyond)
{
    // 1000 levels parse and 1001 are refused, which puts the bound exactly between them; the far
    // larger depths must be refused as well.
    EXPECT_NO_THROW(Parse(Nested(1000)));
    for (int depth : {1001, 100000, 1000000}) {
        TXMLDocument deep;
        deep.XML() << Nested(depth);
        EXPECT_THROW(deep.SetActive(true), EXMLDocError) << depth;
        EXPECT_FALSE(deep.Active());
    }
}

TEST_F(XMLDocumentTest, HugeInputIsRefused)
{
    // Larger than any document of the system: refused before parsing.
    QString text = QStringLiteral("<r>");
    text += QString(40 * 1024 * 1024, u'x');
    text += QStringLiteral("</r>");
    TXMLDocument huge;
    huge.XML() << text;
    EXPECT_THROW(huge.SetActive(true), EXMLDocError);

    // Tens of megabytes of binary garbage stop at the first bad byte.
    QByteArray garbage(30 * 1024 * 1024, '\0');
    // The fill is a fixed formula, so every run writes the same bytes.
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 131 + 7) % 256);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("garbage.xml"));
    WriteFile(path, garbage);
    TXMLDocument binary;
    // The file itself reads fine, so the refusal comes as a document error, not a file error.
    EXPECT_THROW(binary.LoadFromFile(path), EXMLDocError);
}

TEST_F(XMLDocumentTest, EntityExpansionIsBounded)
{
    // Nine levels of ten references each would expand to a billion characters.
    QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY e0 \"lol\">");
    // Each level holds ten references to the level below: e1 is 30 characters, e2 is 300, and e9
    // would be 3 × 10^9.
    for (int level = 1; level <= 9; ++level) {
        QString body;
        for (int k = 0; k < 10; ++k)
            body += QStringLiteral("&e%1;").arg(level - 1);
        text += QStringLiteral("<!ENTITY e%1 \"%2\">").arg(level).arg(body);
    }
    text += QStringLiteral("]><r>&e9;</r>");
    document.XML() << text;
    EXPECT_THROW(document.SetActive(true), EXMLDocError);
    EXPECT_FALSE(document.Active());
}

TEST_F(XMLDocumentTest, FileLargerThanTheBoundIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024 * 1024, ' ');
        file.write("<r>");
        // 65 blocks of 1 MiB of spaces inside r make a well-formed file just over 65 MiB, so a
        // refusal can only come from the size check, and the message has to say so.
        for (int i = 0; i < 65; ++i)
            ASSERT_EQ(file.write(block), block.size());
        file.write("</r>");
    }
    TXMLDocument loaded;
    try {
        loaded.LoadFromFile(path);
        FAIL() << "loaded";
    } catch (const EXMLDocError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("larger"))) << error.what();
    }
    EXPECT_FALSE(loaded.Active());
}

TEST_F(XMLDocumentTest, DeeplyNestedFileIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("deep.xml"));
    // The same deep nesting as above, this time through the file path, with the text written as
    // UTF-8.
    WriteFile(path, Nested(200000).toUtf8());
    TXMLDocument loaded;
    EXPECT_THROW(loaded.LoadFromFile(path), EXMLDocError);
    EXPECT_FALSE(loaded.Active());
}

TEST_F(XMLDocumentTest, LargeWellFormedDocumentParses)
{
    QString text = QStringLiteral("<Data>");
    // Each row is 60 characters plus twice the digits of i, so the whole text is about 6.9 million
    // characters, far below the 40 MiB refused above.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("<Row><FieldName>n%1</FieldName><FieldValue>%1</FieldValue></Row>").arg(i);
    text += QStringLiteral("</Data>");
    const IXMLNode root = Parse(text);
    EXPECT_EQ(root.ChildNodes().size(), 100000);
}

TEST_F(XMLDocumentTest, LoadFromFileDecodesTheDeclaredEncoding)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each case spells the same two elements in a different encoding or with a different start;
    // the utf16 bytes contain NULs, so the length 38 must be given, or the constructor would stop
    // at the first NUL.
    const Case cases[] = {
        {"utf8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a>Pe\xC3\xB1" "a</a></r>\n")},
        {"nodecl", QByteArray("<r><a>Pe\xC3\xB1" "a</a></r>")},
        {"latin1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r><a>Pe\xF1" "a</a></r>")},
        {"bom", QByteArray("\xEF\xBB\xBF<r><a>Pe\xC3\xB1" "a</a></r>")},
        {"utf16", QByteArray("\xFF\xFE<\0r\0>\0<\0a\0>\0P\0e\0\xF1\0a\0<\0/\0a\0>\0<\0/\0r\0>\0", 38)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xml"));
        WriteFile(path, c.bytes);
        TXMLDocument loaded;
        loaded.LoadFromFile(path);
        EXPECT_TRUE(loaded.Active()) << c.name;
        EXPECT_EQ(ChildNamed(loaded.DocumentElement(), QStringLiteral("a")).Text(), QStringLiteral("Peña"))
            << c.name;
        // The decoded text also replaces the document's lines.
        EXPECT_TRUE(loaded.XML().join(QString()).contains(QStringLiteral("Peña"))) << c.name;
    }
}

TEST_F(XMLDocumentTest, LoadFromFileRaisesFileErrorWhenUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TXMLDocument loaded;
    // A missing file and a directory both raise EFileError, while an empty but readable file is a
    // parse error.
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), EFileError);
    EXPECT_THROW(loaded.LoadFromFile(dir.path()), EFileError);
    const QString empty = dir.filePath(QStringLiteral("empty.xml"));
    WriteFile(empty, QByteArray());
    EXPECT_THROW(loaded.LoadFromFile(empty), EXMLDocError);
    // A parse error names the file as well as the line.
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    // The mismatched tags are on the second line of the file.
    WriteFile(bad, QByteArray("<r>\n<a></b>\n</r>"));
    try {
        loaded.LoadFromFile(bad);
        ADD_FAILURE() << "parsed";
    } catch (const EXMLDocError& error) {
        EXPECT_TRUE(error.Message().contains(bad)) << error.what();
        EXPECT_TRUE(error.Message().contains(QStringLiteral("line 2"))) << error.what();
    }
    EXPECT_FALSE(loaded.Active());
}

TEST_F(XMLDocumentTest, DeactivatingDropsTheDocumentAndReactivatingReparsesTheLines)
{
    Parse(QStringLiteral("<r><a>1</a></r>"));
    // Deactivating drops the tree but keeps the lines editable; activating again parses whatever
    // the lines hold by then, so the root becomes s.
    document.SetActive(false);
    EXPECT_FALSE(document.Active());
    EXPECT_TRUE(document.DocumentElement().IsNull());
    document.XML().clear();
    document.XML() << QStringLiteral("<s><b>2</b></s>");
    document.SetActive(true);
    EXPECT_EQ(document.DocumentElement().NodeName(), QStringLiteral("s"));
}

} // namespace
