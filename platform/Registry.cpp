/*
 * Gives registry access over hive files. Every read loads the root's hive anew with
 * RegistryFile::Load. Every write goes through RegistryFile::Update, whose callback edits the Hive
 * and returns whether to save it. Only the open key is kept between calls: its names below the
 * root and the path as the caller gave it. A key removed from the file after opening therefore
 * shows as having no values, and writes to it fail. Value calls need OpenKey or OpenKeyReadOnly
 * first, and changing the root closes the key.
 */
#include "platform/Registry.h"

#include "platform/Exceptions.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHive.h"

#include <algorithm>
#include <optional>

using RegistryHive::Hive;
using RegistryHive::Key;
using RegistryHive::Value;

namespace {

[[noreturn]] void InvalidType(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void SetDataFailed(const QString& name)
{
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// A key path as its names; empty names (doubled, leading or trailing "\") are dropped.
QStringList PathNames(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts);
}

// Any kind other than these four reads as rdUnknown.
TRegDataType DataType(quint32 kind)
{
    switch (kind) {
    case RegistryHive::KindString:
        return TRegDataType::rdString;
    case RegistryHive::KindExpandString:
        return TRegDataType::rdExpandString;
    case RegistryHive::KindDword:
        return TRegDataType::rdInteger;
    case RegistryHive::KindBinary:
        return TRegDataType::rdBinary;
    }
    return TRegDataType::rdUnknown;
}

} // namespace

struct TRegistry::Impl {
    HKEY root = HKEY::HKEY_CURRENT_USER;
    bool open = false;
    bool readOnly = false;
    QStringList names;   // the open key below the root
    QString currentPath; // the open key as the caller named it

    // A key named relative to the open key, or from the root when it begins with "\".
    QStringList resolve(const QString& key) const
    {
        const bool relative = !key.startsWith(u'\\');
        // With Software\App open, "Sub" resolves to Software, App, Sub and "\Other" to Other. When
        // no key is open, a relative name starts at the root.
        return (relative && open ? names : QStringList()) + PathNames(key);
    }

    QString pathAfterOpening(const QString& key) const
    {
        // Opening "App" while "Software" is open gives "Software\App"; "\Other" gives "Other",
        // without its leading backslash.
        if (!key.startsWith(u'\\') && open && !currentPath.isEmpty())
            return currentPath + u'\\' + key;
        return key.startsWith(u'\\') ? key.mid(1) : key;
    }

    // The open key's value, or none when there is no such value or no open key.
    std::optional<Value> value(const QString& name) const
    {
        if (!open)
            return std::nullopt;
        // The value is copied out, so it outlives the hive loaded here.
        const Hive hive = RegistryFile::Load(root);
        const Key* key = hive.find(names);
        const Value* found = key ? key->value(name) : nullptr;
        return found ? std::optional<Value>(*found) : std::nullopt;
    }

    void write(const QString& name, quint32 kind, const QByteArray& data)
    {
        // Writing with no open key, on a read-only key or under a name the hive does not accept
        // raises "Failed to set data". No error is returned as a value.
        if (!open || readOnly || !RegistryHive::WritableName(name))
            SetDataFailed(name);
        QString error;
        bool keyGone = false;
        // The callback returns false to leave the file untouched. keyGone tells a key deleted
        // since opening apart from a failed save, though both raise the same error. An existing
        // value is changed in place and keeps its position; a new one is appended.
        const bool written = RegistryFile::Update(root, [&](Hive& hive) {
            Key* key = hive.find(names);
            if (!key) {
                keyGone = true;
                return false;
            }
            if (Value* old = key->value(name)) {
                old->kind = kind;
                old->data = data;
            } else {
                key->values.append(Value{name, kind, data});
            }
            return true;
        }, error);
        if (!written || keyGone)
            SetDataFailed(name);
    }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}

TRegistry::~TRegistry() = default;

HKEY TRegistry::RootKey() const
{
    return impl_->root;
}

void TRegistry::SetRootKey(HKEY root)
{
    // The open key's names belong to the old root, so they are dropped before the root changes.
    CloseKey();
    impl_->root = root;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QStringList names = impl_->resolve(key);
    // Full access needs a writable hive even when the key already exists. OpenKey then returns
    // false rather than opening read-only.
    if (!RegistryFile::Writable(impl_->root))
        return false; // full access is refused, as it is to a user on a machine-wide hive
    if (!RegistryFile::Load(impl_->root).find(names)) {
        // Without canCreate, or with an invalid path, nothing is written and the key stays closed.
        if (!canCreate || !RegistryHive::ValidKeyPath(names))
            return false;
        QString error;
        // The key is looked for again inside the update, and the file is saved only when the key
        // is still missing there. A failed update leaves OpenKey false.
        const bool created = RegistryFile::Update(impl_->root, [&](Hive& hive) {
            if (hive.find(names))
                return false;
            hive.create(names);
            return true;
        }, error);
        if (!created)
            return false;
    }
    // The path is worked out before names and open are overwritten, since pathAfterOpening reads
    // the previous open key.
    impl_->currentPath = impl_->pathAfterOpening(key);
    impl_->names = names;
    impl_->open = true;
    impl_->readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const QStringList names = impl_->resolve(key);
    // No writability check here, so a key in a hive the user cannot write can still be read.
    if (!RegistryFile::Load(impl_->root).find(names))
        return false;
    impl_->currentPath = impl_->pathAfterOpening(key);
    impl_->names = names;
    impl_->open = true;
    impl_->readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    impl_->open = false;
    impl_->readOnly = false;
    impl_->names.clear();
    impl_->currentPath.clear();
}

QString TRegistry::CurrentPath() const
{
    return impl_->currentPath;
}

bool TRegistry::KeyExists(const QString& key) const
{
    // A relative name is checked below the open key, not below the root.
    return RegistryFile::Load(impl_->root).find(impl_->resolve(key)) != nullptr;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return impl_->value(name).has_value();
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    const auto value = impl_->value(name);
    return value ? DataType(value->kind) : TRegDataType::rdUnknown;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList result;
    if (!impl_->open)
        return result;
    const Hive hive = RegistryFile::Load(impl_->root);
    if (const Key* key = hive.find(impl_->names)) {
        for (const Key& sub : key->subkeys)
            result.append(sub.name);
    }
    // Windows lists subkeys in alphabetical order, whatever order they were made in.
    std::stable_sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return result;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList result;
    if (!impl_->open)
        return result;
    const Hive hive = RegistryFile::Load(impl_->root);
    if (const Key* key = hive.find(impl_->names)) {
        // Value names keep their stored order and are not sorted.
        for (const Value& v : key->values)
            result.append(v.name);
    }
    return result;
}

QString TRegistry::ReadString(const QString& name) const
{
    const auto value = impl_->value(name);
    // A missing value reads as an empty string, the same as an empty one. ReadInteger raises
    // instead.
    if (!value)
        return QString();
    // The type decides, not the size: an empty binary value is no string either.
    if (value->kind != RegistryHive::KindString && value->kind != RegistryHive::KindExpandString)
        InvalidType(name);
    return RegistryHive::TextOfData(value->data);
}

int TRegistry::ReadInteger(const QString& name) const
{
    const auto value = impl_->value(name);
    if (!value)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (value->kind != RegistryHive::KindDword)
        InvalidType(name);
    // A stored DWORD of 0xFFFFFFFF reads back as -1.
    return static_cast<int>(RegistryHive::DwordOfData(value->data));
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    impl_->write(name, RegistryHive::KindString, RegistryHive::StringData(value));
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    impl_->write(name, RegistryHive::KindExpandString, RegistryHive::StringData(value));
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    impl_->write(name, RegistryHive::KindDword, RegistryHive::DwordData(static_cast<quint32>(value)));
}

bool TRegistry::DeleteValue(const QString& name)
{
    // Unlike the writes, deleting without a writable open key returns false instead of raising.
    if (!impl_->open || impl_->readOnly)
        return false;
    QString error;
    bool found = false;
    const bool written = RegistryFile::Update(impl_->root, [&](Hive& hive) {
        Key* key = hive.find(impl_->names);
        if (!key)
            return false;
        // The callback returns whether anything was removed, so the file is saved only when a
        // value went away.
        found = key->values.removeIf([&](const Value& v) { return RegistryHive::SameName(v.name, name); }) > 0;
        return found;
    }, error);
    return written && found;
}
