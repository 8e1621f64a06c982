/*
 * Checks that Funciones::windir returns WINDIR exactly as set, with a trailing slash kept and the
 * bytes read as UTF-8, and returns /etc when the variable is unset or empty. The caller's WINDIR
 * is saved first and restored, or unset again, at the end.
 */
#include "common/Funciones.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(WindirTest, TakesWindirElseEtc)
{
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("WINDIR") ? std::optional(qgetenv("WINDIR")) : std::nullopt;
    const struct {
        std::optional<QByteArray> value;
        QString expected;
    } cases[] = {
        {QByteArray("/opt/windows"), QStringLiteral("/opt/windows")},
        {QByteArray("/opt/windows/"), QStringLiteral("/opt/windows/")},
        {QByteArray("/opt/w\xC3\xADn"), QString::fromUtf8("/opt/wín")},
        {std::nullopt, QStringLiteral("/etc")},
        {QByteArray(), QStringLiteral("/etc")},
    };
    for (const auto& c : cases) {
        if (c.value)
            qputenv("WINDIR", *c.value);
        else
            qunsetenv("WINDIR");
        EXPECT_EQ(Funciones::windir(), c.expected);
    }
    // EXPECT_EQ does not leave the test early, so this restore runs even after a failed case.
    if (saved)
        qputenv("WINDIR", *saved);
    else
        qunsetenv("WINDIR");
}

} // namespace
