#pragma once
// The registry: the hives HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT kept as text files in the registry-file syntax.
#include <QString>
#include <QStringList>

#include <memory>

enum class HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT };
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    TRegistry(); // root HKEY_CURRENT_USER, no key open
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const;
    void SetRootKey(HKEY root); // closes the open key

    // Opens a key for reading and writing (path "\"-separated, case-insensitive,
    // relative to the open key unless it begins with "\"); canCreate creates every
    // missing key on the path. False when it cannot, also when the hive may not be
    // written. A hive file that does not parse raises ERegistryException.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    QString CurrentPath() const;

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const;
    QStringList GetKeyNames() const;   // subkeys of the open key, in alphabetical order
    QStringList GetValueNames() const; // values of the open key, in hive order

    // Reading a value of another type raises ERegistryException "Invalid data type
    // for '<name>'". A missing string reads empty; a missing integer raises "Failed
    // to get data for '<name>'".
    QString ReadString(const QString& name) const; // plain or expandable, not expanded
    int ReadInteger(const QString& name) const;    // DWORD
    // Writing needs a key opened for writing; a failure raises ERegistryException
    // "Failed to set data for '<name>'".
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    bool DeleteValue(const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
