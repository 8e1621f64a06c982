/*
 * Checks conversion between text and single-byte Windows-1252. Each case pairs a string with its
 * expected bytes. Characters outside the code page fall back to a close letter or to "?", and
 * empty text gives no bytes. Every one of the 256 byte values decodes to one character that
 * encodes back to the same byte.
 */
#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    QString text;
    QByteArray bytes;
};

TEST(AnsiCodePageTest, EncodesWindows1252WithTransliteration)
{
    const EncodeCase cases[] = {
        {QStringLiteral("año"), QByteArray("a\xF1o")},
        {QStringLiteral("€"), QByteArray("\x80")},
        {QString(QChar(0x0081)), QByteArray("\x81")},
        {QStringLiteral("Łódź"), QByteArray("L\xF3" "dz")},
        {QStringLiteral("✓"), QByteArray("?")},
        {QString(), QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodePage::Encode(c.text), c.bytes) << c.text.toStdString();
}

TEST(AnsiCodePageTest, DecodesEveryByteToOneCharacter)
{
    EXPECT_EQ(AnsiCodePage::Decode(QByteArray("a\xF1o")), QStringLiteral("año"));
    EXPECT_EQ(AnsiCodePage::Decode(QByteArray("\x80\x81")), QString(QChar(0x20AC)) + QChar(0x0081));
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    EXPECT_EQ(AnsiCodePage::Encode(AnsiCodePage::Decode(all)), all);
}

} // namespace
