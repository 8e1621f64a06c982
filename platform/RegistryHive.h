#pragma once
// One registry hive in memory: a tree of keys holding typed values, and its text
// form, the registry-file syntax ("[HKEY_CURRENT_USER\Software\Velmora]",
// "Name"="text", "Name"=dword:0000000a, hex(2):... for expandable strings).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <optional>

namespace RegistryHive {

// Registry value types by their Windows numbers; the data is kept as Windows
// keeps it (strings in UTF-16LE with their terminating NUL), so that a value of
// any type survives a rewrite of the hive unchanged.
enum ValueKind : quint32 { KindString = 1, KindExpandString = 2, KindBinary = 3, KindDword = 4 };

struct Value {
    QString name; // "" is the key's default value, "@" in the file
    quint32 kind = KindString;
    QByteArray data;
};

// Limits Windows sets on keys: no key lies deeper than 512 levels below its
// root, and no key name is longer than 255 characters.
inline constexpr int MaxKeyDepth = 512;
inline constexpr int MaxKeyNameLength = 255;

// A hive of this system holds a few kilobytes. A file larger than this, or one
// whose keys would take more than this once written out (each key gets a line
// with its full path), is no hive of ours and is refused rather than read.
inline constexpr qsizetype MaxHiveBytes = 8 * 1024 * 1024;

struct Key {
    QString name;
    QList<Value> values;
    // A key stays where it is while siblings are added; an empty list takes no
    // memory beyond its own, which matters in a hive of many keys without subkeys.
    std::list<Key> subkeys;

    Key() = default;
    explicit Key(const QString& keyName) : name(keyName) {}
    // A tree of keys is taken apart one key at a time, never by recursion, so
    // that no depth of keys can exhaust the stack; nor is one ever copied.
    ~Key();
    Key(Key&&) noexcept = default;
    Key& operator=(Key&&) noexcept = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    Key* subkey(const QString& name);
    const Key* subkey(const QString& name) const;
    Value* value(const QString& name);
    const Value* value(const QString& name) const;
};

struct Hive {
    Key root; // named after the hive, e.g. "HKEY_CURRENT_USER"

    Key* find(const QStringList& path);
    const Key* find(const QStringList& path) const;
    // Every missing key on the path is added. Callers keep to ValidKeyPath; a
    // hive made past the limits is refused when it is written.
    Key& create(const QStringList& path);
};

// Key and value names are compared as Windows compares them: without regard to case.
bool SameName(const QString& a, const QString& b);

QByteArray StringData(const QString& text);
QString TextOfData(const QByteArray& data); // up to the first NUL
QByteArray DwordData(quint32 number);
quint32 DwordOfData(const QByteArray& data);

// A key or value name that the file syntax cannot hold (line breaks, other controls).
bool WritableName(const QString& name);
// A path of key names below the root that Windows would create: at most
// MaxKeyDepth names, each of 1 to MaxKeyNameLength writable characters.
bool ValidKeyPath(const QStringList& path);

// Reads a hive file's bytes; an empty text is an empty hive. A text that does not
// parse, or that is larger than MaxHiveBytes, raises ERegistryException naming
// fileName and the line.
Hive Parse(const QByteArray& bytes, const QString& hiveName, const QString& fileName);
// The hive's text; none when it would be larger than MaxHiveBytes, which no
// reader would take.
std::optional<QByteArray> Serialize(const Hive& hive);

} // namespace RegistryHive
