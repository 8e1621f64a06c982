/*
 * Checks that Funciones::EscXmlFirmaIso turns the dollar sign and the Latin-1 characters U+00A0 to
 * U+00FF, except U+00AD, into three-digit decimal character references, and leaves every other
 * character as it is. That includes XML's own special characters and references that are already
 * written out. A table of samples comes first, then a sweep over each code from 1 to U+01FF. A
 * last test checks the log globals of Funciones.
 */
#include "common/Funciones.h"

#include <gtest/gtest.h>

namespace {

// One sample: the text handed in and the exact text expected back, the null QString included.
struct EscapeCase {
    QString source;
    QString expected;
};

TEST(EscXmlFirmaIsoTest, ReplacesDollarAndLatin1Letters)
{
    const EscapeCase cases[] = {
        {QString(), QString()},
        {QStringLiteral("SELECT * FROM carga001"), QStringLiteral("SELECT * FROM carga001")},
        {QString::fromUtf8("Año"), QStringLiteral("A&#241;o")},
        {QStringLiteral("$100"), QStringLiteral("&#036;100")},
        {QString(QChar(0x00A0)), QStringLiteral("&#160;")},
        {QString(QChar(0x00A1)), QStringLiteral("&#161;")},
        {QString(QChar(0x00FF)), QStringLiteral("&#255;")},
        {QString::fromUtf8("Áá"), QStringLiteral("&#193;&#225;")},
        {QStringLiteral("&<>'\""), QStringLiteral("&<>'\"")},
        {QStringLiteral("&#036;"), QStringLiteral("&#036;")},
        {QString::fromUtf8("€ Ł 😀"), QString::fromUtf8("€ Ł 😀")},
        {QString::fromUtf8("$ñ$"), QStringLiteral("&#036;&#241;&#036;")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Funciones::EscXmlFirmaIso(c.source), c.expected) << c.source.toStdString();
}

TEST(EscXmlFirmaIsoTest, EveryCharacterUpToU01FF)
{
    for (char16_t code = 1; code < 0x200; ++code) {
        // Code 0 is left out of the sweep. The reference is padded to three digits, so '$' (36) is
        // expected as &#036; and U+00A0 as &#160;.
        const bool replaced = code == u'$' || (code >= 0xA0 && code <= 0xFF && code != 0xAD);
        const QString expected = replaced ? QStringLiteral("&#%1;").arg(int(code), 3, 10, QLatin1Char('0'))
                                          : QString(QChar(code));
        EXPECT_EQ(Funciones::EscXmlFirmaIso(QString(QChar(code))), expected) << int(code);
    }
}

TEST(FuncionesGlobalsTest, StartWithTheLogSwitchOffAndAnEmptyLog)
{
    EXPECT_FALSE(Funciones::tiene_log);
    ASSERT_NE(Funciones::log_de_la_aplicacion, nullptr);
    EXPECT_TRUE(Funciones::log_de_la_aplicacion->isEmpty());
}

} // namespace
