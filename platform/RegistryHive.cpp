/*
 * Keeps the in-memory hive: a tree of keys found and extended by case-insensitive name, and
 * helpers that convert strings and DWORDs to and from the Windows byte layouts held in
 * Value::data. find and create walk the same path from the root. create appends missing keys to
 * std::list subkey lists, whose nodes never move, so pointers it has returned stay valid while
 * siblings are added.
 */
#include "platform/RegistryHive.h"

#include <QtEndian>

namespace RegistryHive {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Key::~Key()
{
    // Every key below is spliced into one flat list and destroyed there with no
    // subkeys left, so destroying a key never nests. Splicing moves list nodes
    // and allocates nothing, so freeing a hive cannot fail for want of memory.
    std::list<Key> pending;
    // For A holding B: pending is [A], then [A, B] once A's subkeys are spliced; A is popped with
    // no subkeys, then B.
    pending.splice(pending.end(), subkeys);
    while (!pending.empty()) {
        pending.splice(pending.end(), pending.front().subkeys);
        pending.pop_front();
    }
}

Key* Key::subkey(const QString& wanted)
{
    for (Key& k : subkeys) {
        if (SameName(k.name, wanted))
            return &k;
    }
    return nullptr;
}

const Key* Key::subkey(const QString& wanted) const
{
    // The const overloads reuse the mutable lookup; nothing is modified through the cast.
    return const_cast<Key*>(this)->subkey(wanted);
}

Value* Key::value(const QString& wanted)
{
    for (Value& v : values) {
        if (SameName(v.name, wanted))
            return &v;
    }
    return nullptr;
}

const Value* Key::value(const QString& wanted) const
{
    return const_cast<Key*>(this)->value(wanted);
}

Key* Hive::find(const QStringList& path)
{
    // An empty path gives the root itself.
    Key* key = &root;
    for (const QString& part : path) {
        key = key->subkey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

const Key* Hive::find(const QStringList& path) const
{
    return const_cast<Hive*>(this)->find(path);
}

Key& Hive::create(const QStringList& path)
{
    Key* key = &root;
    for (const QString& part : path) {
        Key* next = key->subkey(part);
        if (!next) {
            key->subkeys.emplace_back(part);
            next = &key->subkeys.back();
        }
        key = next;
    }
    return *key;
}

QByteArray StringData(const QString& text)
{
    QByteArray data;
    // Two bytes per UTF-16 unit plus a two-byte NUL: "ab" becomes 61 00 62 00 00 00.
    data.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        data.append(static_cast<char>(c.unicode() & 0xFF));
        data.append(static_cast<char>(c.unicode() >> 8));
    }
    data.append('\0');
    data.append('\0');
    return data;
}

QString TextOfData(const QByteArray& data)
{
    QString text;
    // A trailing odd byte is ignored, and anything after the first NUL unit is dropped.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = static_cast<uchar>(data[i]) | (static_cast<uchar>(data[i + 1]) << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QByteArray DwordData(quint32 number)
{
    QByteArray data(4, '\0');
    qToLittleEndian(number, data.data());
    return data;
}

quint32 DwordOfData(const QByteArray& data)
{
    QByteArray four = data.left(4);
    // Shorter data is padded with zeros and longer data cut to 4 bytes, so 0a 00 reads as 10.
    four.resize(4, '\0');
    return qFromLittleEndian<quint32>(four.constData());
}

bool WritableName(const QString& name)
{
    for (QChar c : name) {
        // Only controls below 0x20 and DEL are refused; other characters, non-ASCII included,
        // pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool ValidKeyPath(const QStringList& path)
{
    // Depth counts names below the root, so an empty path, the root itself, is valid.
    if (path.size() > MaxKeyDepth)
        return false;
    for (const QString& name : path) {
        if (name.isEmpty() || name.size() > MaxKeyNameLength || !WritableName(name))
            return false;
    }
    return true;
}

} // namespace RegistryHive
