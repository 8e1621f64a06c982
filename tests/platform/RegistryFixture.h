/*
 * Gives each registry test its own hive directory. SetUp points RegistryFile::DirectoryVariable at
 * a fresh QTemporaryDir, and TearDown puts back the variable's earlier value, or unsets it if it
 * had none. The helpers read and write the raw hive file of a root so tests can compare bytes.
 * RaisedMessage turns an ERegistryException into its text.
 */
#pragma once
// Every registry test works on hives of its own in a temporary directory.
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Both the value and whether the variable was set are recorded, because qgetenv gives an
        // empty array both for an unset variable and for one set to nothing.
        saved_ = qgetenv(RegistryFile::DirectoryVariable);
        hadSaved_ = qEnvironmentVariableIsSet(RegistryFile::DirectoryVariable);
        qputenv(RegistryFile::DirectoryVariable, QFile::encodeName(dir_.path()));
    }

    void TearDown() override
    {
        if (hadSaved_)
            qputenv(RegistryFile::DirectoryVariable, saved_);
        else
            qunsetenv(RegistryFile::DirectoryVariable);
    }

    QString hivePath(HKEY root = HKEY::HKEY_CURRENT_USER) const { return RegistryFile::HivePath(root); }

    QByteArray hiveBytes(HKEY root = HKEY::HKEY_CURRENT_USER) const
    {
        QFile file(hivePath(root));
        // A missing or unreadable hive reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeHive(const QByteArray& bytes, HKEY root = HKEY::HKEY_CURRENT_USER) const
    {
        QFile file(hivePath(root));
        // A fatal ASSERT here returns only from this helper; the calling test goes on running
        // after the failure is recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir_;

private:
    QByteArray saved_;
    bool hadSaved_ = false;
};

// The text of the exception that body raises, or "" when it raises none.
template <typename Body>
QString RaisedMessage(Body body)
{
    // Only ERegistryException is caught; any other exception propagates out of the test body.
    try {
        body();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return QString();
}
