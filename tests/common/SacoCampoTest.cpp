/*
 * Runs one table against both saco_campo functions, the one in Funciones_Xml and the one in
 * Funciones, and also tests NodeName_sin_NS. A field is counted from 1 and ends at the separator
 * or at any '|'. Double quotes protect separators but not bars, and every quote is dropped. A
 * field past the end is empty, and an index below 1 throws EListError. NodeName_sin_NS gives the
 * text after the first colon up to any second one, or the whole name when it has no colon.
 */
#include "common/Funciones.h"
#include "common/Funciones_Xml.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// One call: the line, the 1-based field index, the separator, whether to trim the field, and the
// field expected.
struct FieldCase {
    QString line;
    int index;
    QChar separator;
    bool trim;
    QString field;
};

class SacoCampoTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SacoCampoTest, CutsTheLineOutsideQuotes)
{
    const FieldCase& c = GetParam();
    // The fourth argument is a null QChar in every case.
    EXPECT_EQ(Funciones_Xml::saco_campo(c.line, c.index, c.separator, QChar(), c.trim), c.field);
    // The twin in Funciones behaves the same.
    EXPECT_EQ(Funciones::saco_campo(c.line, c.index, c.separator, QChar(), c.trim), c.field);
}

// Two separators in a row make an empty field, so a==b has fields a, empty and b. Trimming removes
// blanks, tabs and line breaks at both ends, as "\t a=\r\n" shows.
INSTANTIATE_TEST_SUITE_P(Fields, SacoCampoTest, ::testing::Values(
    FieldCase{"/REQUEST=C:\\req.xml", 2, u'=', false, "C:\\req.xml"},
    FieldCase{"/REQUEST=C:\\req.xml", 1, u'=', false, "/REQUEST"},
    FieldCase{"/REQUEST=C:\\req.xml", 3, u'=', false, ""},
    FieldCase{"a=b=c", 2, u'=', false, "b"},
    FieldCase{"a=b=c", 3, u'=', false, "c"},
    FieldCase{"\"a=b\"=c", 1, u'=', false, "a=b"},
    FieldCase{"\"a=b\"=c", 2, u'=', false, "c"},
    FieldCase{"a|b=c", 2, u'=', false, "b"},
    FieldCase{"a|b=c", 3, u'=', false, "c"},
    FieldCase{"\"a|b\"=c", 2, u'=', false, "b"}, // a "|" cuts even inside quotes
    FieldCase{"a==b", 1, u'=', false, "a"},
    FieldCase{"a==b", 2, u'=', false, ""},
    FieldCase{"a==b", 3, u'=', false, "b"},
    FieldCase{"a=", 2, u'=', false, ""},
    FieldCase{"a\"b=c", 1, u'=', false, "ab=c"}, // an unclosed quote protects the rest
    FieldCase{"a\"b=c", 2, u'=', false, ""},
    FieldCase{"x\"y\"z=w", 1, u'=', false, "xyz"}, // every quote is dropped, not only the outer ones
    FieldCase{" a = b ", 2, u'=', true, "b"},
    FieldCase{" a = b ", 2, u'=', false, " b "},
    FieldCase{"\t a=\r\n", 1, u'=', true, "a"},
    FieldCase{"", 1, u'=', false, ""},
    FieldCase{"", 5, u'=', false, ""},
    FieldCase{"INSERT INTO T1 VALUES", 3, u' ', false, "T1"},
    FieldCase{"soap:Body", 2, u':', false, "Body"},
    FieldCase{"a:b:c", 2, u':', false, "b"},
    FieldCase{"no separator", 1, u'=', false, "no separator"}));

TEST(SacoCampoErrorTest, IndexBelowOneRaisesListError)
{
    // Both functions reject 0 and -1, even on an empty line, where any index from 1 up simply
    // gives empty.
    for (int i : {0, -1}) {
        EXPECT_THROW(Funciones_Xml::saco_campo(QStringLiteral("a=b"), i, u'=', QChar(), false), EListError);
        EXPECT_THROW(Funciones::saco_campo(QString(), i, u'=', QChar(), false), EListError);
    }
}

TEST(NodeNameSinNsTest, TakesTheNameAfterThePrefix)
{
    const std::pair<QString, QString> cases[] = {
        {"soap:Body", "Body"},
        {"Body", "Body"},
        {"a:b:c", "b"},
        {":x", "x"},
        {"x:", ""},
        {"", ""},
    };
    for (const auto& [name, local] : cases)
        EXPECT_EQ(NodeName_sin_NS(name), local) << name.toStdString();
}

} // namespace
