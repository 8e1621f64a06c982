#pragma once
// Where a hive lives and how it is read and changed on disk. Readers take the
// file as it stands: it is only ever replaced whole, by rename, so a reader sees
// the old hive or the new one. Writers hold an advisory lock on a lock file
// beside the hive while they read, change and replace it, so changes made by
// several processes at once are all kept.
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

#include <QString>

#include <functional>

namespace RegistryFile {

// The environment variable that moves every hive into one directory.
inline constexpr const char* DirectoryVariable = "TOLVANE_REGISTRY_DIR";

QString HiveName(HKEY root); // "HKEY_CURRENT_USER"
QString HivePath(HKEY root);

// The hive as its file holds it; a missing file is an empty hive. A file that
// cannot be read or parsed raises ERegistryException.
RegistryHive::Hive Load(HKEY root);

// Whether this process may change the hive (its directory can be written, or made).
bool Writable(HKEY root);

// Under the hive's lock: reads the hive, lets change alter it, and when change
// returns true replaces the file atomically. False, with error set, when the hive
// cannot be locked or written, or would grow past RegistryHive::MaxHiveBytes; a
// hive that does not parse raises instead, and then the file is left as it was.
// Temporary files that killed writers left beside the hive are removed first.
bool Update(HKEY root, const std::function<bool(RegistryHive::Hive&)>& change, QString& error);

} // namespace RegistryFile
