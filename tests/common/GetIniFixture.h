/*
 * Gives each test a temporary tree with registry, windows, cwd and elsewhere directories. It
 * points the registry-file directory variable and WINDIR at the first two and makes cwd the
 * current directory, so lookups stay inside the tree. SetUp saves the previous values and TearDown
 * puts them back. The static helpers read and write the registry key a lookup for base, grupo and
 * clave uses.
 */
#pragma once
// Configuration lookups against a registry, a current directory and a Windows
// directory of the test's own.
#include "common/Funciones.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

class GetIniFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const char* sub : {"registry", "windows", "cwd", "elsewhere"})
            ASSERT_TRUE(QDir(dir_.path()).mkpath(QLatin1String(sub)));
        savedCwd_ = QDir::currentPath();
        // Saved before the qputenv calls below, so TearDown can give back the caller's values.
        save(RegistryFile::DirectoryVariable);
        save("WINDIR");
        qputenv(RegistryFile::DirectoryVariable, QFile::encodeName(path("registry")));
        qputenv("WINDIR", QFile::encodeName(path("windows")));
        ASSERT_TRUE(QDir::setCurrent(path("cwd")));
    }

    void TearDown() override
    {
        // Runs even when SetUp stopped at a failed ASSERT, and restores only the variables that
        // save had recorded by then.
        QDir::setCurrent(savedCwd_);
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString path(const QString& relative) const { return dir_.filePath(relative); }
    QString path(const char* relative) const { return dir_.filePath(QLatin1String(relative)); }

    void writeFile(const QString& file, const QByteArray& bytes) const
    {
        // Parent directories are made first, so a path such as cwd/sub/REL.INI can be written in
        // one call.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    // The registry value of a lookup, or none when it does not exist.
    static std::optional<QString> registryValue(const QString& base, const QString& grupo, const QString& clave)
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(QStringLiteral("Software\\Velmora\\%1\\Ini\\%2").arg(base, grupo))
            || !reg.ValueExists(clave))
            return std::nullopt;
        return reg.ReadString(clave);
    }

    static void setRegistryValue(const QString& base, const QString& grupo, const QString& clave, const QString& value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\%1\\Ini\\%2").arg(base, grupo), true));
        reg.WriteString(clave, value);
    }

    QTemporaryDir dir_;

private:
    void save(const char* name)
    {
        // Records whether the variable was set at all, so a variable that was unset is unset again
        // rather than left with an empty value.
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    QString savedCwd_;
    // Variable name and old value, nullopt when the variable was not set.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};
