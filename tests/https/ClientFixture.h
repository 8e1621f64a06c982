#pragma once
// A private registry and Windows directory for every test, so that the
// client's proxy settings and credentials come from what the test wrote.
#include "LoopbackServers.h"

#include "platform/Registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class ClientFixture : public ::testing::Test {
public:
    // A registry value as a test writes it: an int is a DWORD, a text a string.
    // (A std::variant of QString and int, copied into a test's parameters, makes
    // g++ 12 warn of a QString it thinks may be uninitialised.)
    using RegValue = QVariant;

protected:

    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        env_.Set("TOLVANE_REGISTRY_DIR", home_.filePath(QStringLiteral("registry")));
        env_.Set("WINDIR", home_.filePath(QStringLiteral("windows")));
        ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("windows")));
        // The client's own proxy settings decide; none comes from the environment.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy",
                                 "no_proxy", "NO_PROXY"})
            env_.Clear(name);
    }

    // Writes values into "Software\Velmora\Proxy" with their types.
    static void WriteProxyValues(const QList<QPair<QString, RegValue>>& values)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\Proxy"), true));
        for (const auto& [name, value] : values) {
            if (value.typeId() == QMetaType::Int)
                reg.WriteInteger(name, value.toInt());
            else
                reg.WriteString(name, value.toString());
        }
    }

    QString HomePath(const QString& name) const { return home_.filePath(name); }

    QTemporaryDir home_;
    Loopback::EnvironmentGuard env_;
};
