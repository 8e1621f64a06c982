#pragma once
// A registry of its own in a temporary directory, where a test registers mail
// programs, and a runtime folder of its own, where the attachments handed to
// them are placed.
#include "platform/Registry.h"
#include "tests/support/QStringPrinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

class MailRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkdir(RuntimeFolder()));
        QFile(RuntimeFolder()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetEnv("TOLVANE_REGISTRY_DIR", dir_.path().toUtf8());
        SetEnv("XDG_RUNTIME_DIR", RuntimeFolder().toUtf8());
    }

    void TearDown() override
    {
        for (const auto& [name, value] : savedEnv_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }

    // Sets a variable of the environment until the test ends (null: unsets it).
    void SetEnv(const QByteArray& name, const QByteArray& value)
    {
        if (!savedEnv_.count(name))
            savedEnv_[name] = qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray();
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }

    // An executable shell script in the test's folder.
    QString WriteScript(const QString& name, const QString& text)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + text).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Registers a mail program under `name` in the machine hive.
    void RegisterCommand(const QString& name, const QString& command)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Clients\\Mail\\" + name + "\\shell\\open\\command", true));
        registry.WriteString("", command);
    }

    QString RuntimeFolder() const { return dir_.filePath("runtime"); }

    QTemporaryDir dir_;

private:
    std::map<QByteArray, QByteArray> savedEnv_;
};
