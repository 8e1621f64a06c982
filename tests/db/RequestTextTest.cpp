/*
 * Checks RequestText, which builds the request document for the remote service: form encoding of
 * text, the round trip through the ANSI code page, CRLF-ended query lines, the action word and the
 * whole seven-line document. Each case table pairs an input with its exact expected output. U
 * builds QStrings from UTF-16 literals, so characters outside Latin-1 can be written in the cases.
 */
#include "db/RequestText.h"

#include <gtest/gtest.h>

namespace {

QString U(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(RequestTextTest, FormEncodingOfCharacters)
{
    // Letters, digits and !$'()*-._@ pass through unchanged, and a space becomes +. Every other
    // character is written as one uppercase %XX per UTF-8 byte. For example, U+00F1 has two bytes
    // and gives %C3%B1, while U+20AC has three and gives %E2%82%AC.
    const struct {
        QString text;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"ABCXYZabcxyz0189", "ABCXYZabcxyz0189"},
        {"!$'()*-._@", "!$'()*-._@"},
        {" ", "+"},
        {"a b  c", "a+b++c"},
        {"\r\n", "%0D%0A"},
        {"\t", "%09"},
        {U(u"\u0001\u001F\u007F"), "%01%1F%7F"},
        {"=<>&#;%+/:?\"", "%3D%3C%3E%26%23%3B%25%2B%2F%3A%3F%22"},
        {",[]{}|\\^`~", "%2C%5B%5D%7B%7D%7C%5C%5E%60%7E"},
        {U(u"\u0080"), "%C2%80"},
        {U(u"\u00AD"), "%C2%AD"},
        {U(u"\u00F1"), "%C3%B1"},
        {U(u"\u00FF"), "%C3%BF"},
        {U(u"\u20AC"), "%E2%82%AC"},
        {U(u"\u2122"), "%E2%84%A2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestText::UrlFormEncode(c.text), QLatin1String(c.encoded)) << c.encoded;
}

TEST(RequestTextTest, AnsiCodePageKeepsOnlyWhatItHolds)
{
    // Characters the code page holds come back unchanged, such as the euro sign, trade mark and
    // soft hyphen. A letter with a plain look-alike comes back as that letter: U+0141 becomes L
    // and U+017A becomes z. Anything else becomes a single ?, even a character outside the BMP
    // that takes two UTF-16 units.
    const struct {
        QString text;
        QString back;
    } cases[] = {
        {"plain", "plain"},
        {U(u"\u20AC\u2122\u0160\u00AD\u00FF"), U(u"\u20AC\u2122\u0160\u00AD\u00FF")},
        {U(u"\u0141\u00F3d\u017A"), U(u"L\u00F3dz")},
        {U(u"\u2713"), "?"},
        {U(u"\U0001F600"), "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestText::ThroughAnsi(c.text), c.back) << c.text.toStdString();
}

TEST(RequestTextTest, QueryLinesEndInCrLfAndStopAtNul)
{
    // Every line is followed by CRLF, even an empty one, and no lines give an empty result. The
    // first NUL ends the output: it drops the rest of its line, that line's CRLF and every later
    // line.
    EXPECT_EQ(RequestText::QueryLines({}), "");
    EXPECT_EQ(RequestText::QueryLines({""}), "\r\n");
    EXPECT_EQ(RequestText::QueryLines({"select 1", "from t"}), "select 1\r\nfrom t\r\n");
    EXPECT_EQ(RequestText::QueryLines({QString("ab") + QChar(0) + "cd", "next"}), "ab");
    EXPECT_EQ(RequestText::QueryLines({"a", QString(QChar(0))}), "a\r\n");
}

TEST(RequestTextTest, ActionWords)
{
    EXPECT_EQ(RequestText::ActionWord(DbConnect), "CONNECT");
    EXPECT_EQ(RequestText::ActionWord(DbActive), "ACTIVE");
    EXPECT_EQ(RequestText::ActionWord(DbExecSql), "EXECSQL");
    // Any value other than the three known actions gives an empty word.
    EXPECT_EQ(RequestText::ActionWord(static_cast<TDBAction>(3)), "");
    EXPECT_EQ(RequestText::ActionWord(static_cast<TDBAction>(255)), "");
}

TEST(RequestTextTest, DocumentIsSevenLinesInTheAnsiCodePage)
{
    // The query is passed already form-encoded and is written between the tags as it stands. Each
    // of the seven lines ends in CRLF.
    const QByteArray document =
        RequestText::Document("stock", "sysdba", "clave", DbActive, "SELECT+1%0D%0A");
    EXPECT_EQ(document, QByteArray("<xml>\r\n"
                                   "<Alias>stock</Alias>\r\n"
                                   "<Username>sysdba</Username>\r\n"
                                   "<Password>clave</Password>\r\n"
                                   "<Action>ACTIVE</Action>\r\n"
                                   "<Query>SELECT+1%0D%0A</Query>\r\n"
                                   "</xml>\r\n"));
}

TEST(RequestTextTest, DocumentWritesNamesUnescapedInTheAnsiCodePage)
{
    // Alias, user and password are not XML-escaped, so & and < appear as they are. Each character
    // is written as its code-page byte: U+00F1 becomes one byte, the euro sign becomes 0x80, and
    // the check mark, which the page lacks, becomes ?.
    const QByteArray document =
        RequestText::Document("A&B<c>", U(u"Pe\u00F1a"), U(u"\u20AC\u2713"), DbConnect, "");
    EXPECT_EQ(document, QByteArray("<xml>\r\n"
                                   "<Alias>A&B<c></Alias>\r\n"
                                   "<Username>Pe\xF1" "a</Username>\r\n"
                                   "<Password>\x80?</Password>\r\n"
                                   "<Action>CONNECT</Action>\r\n"
                                   "<Query></Query>\r\n"
                                   "</xml>\r\n"));
}

} // namespace
