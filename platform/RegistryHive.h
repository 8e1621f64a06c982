#pragma once
// One registry hive in memory: a tree of keys holding typed values, and its text
// form, the registry-file syntax ("[HKEY_CURRENT_USER\Software\Velmora]",
// "Name"="text", "Name"=dword:0000000a, hex(2):... for expandable strings).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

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

struct Key {
    QString name;
    QList<Value> values;
    std::vector<Key> subkeys;

    Key* subkey(const QString& name);
    const Key* subkey(const QString& name) const;
    Value* value(const QString& name);
    const Value* value(const QString& name) const;
};

struct Hive {
    Key root; // named after the hive, e.g. "HKEY_CURRENT_USER"

    Key* find(const QStringList& path);
    const Key* find(const QStringList& path) const;
    // Every missing key on the path is added.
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

// Reads a hive file's bytes; an empty text is an empty hive. A text that does not
// parse raises ERegistryException naming fileName and the line.
Hive Parse(const QByteArray& bytes, const QString& hiveName, const QString& fileName);
QByteArray Serialize(const Hive& hive);

} // namespace RegistryHive
