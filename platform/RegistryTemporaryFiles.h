#pragma once
// The temporary file a hive is written to before it is renamed over the hive,
// and clearing away those that writers killed while writing left behind: each is
// a full copy of the hive, which may hold passwords.
//
// A temporary file is named ".<hive file>.tolvane-temp.<six letters or digits>":
// a leading dot and a marker word that nobody gives a copy made by hand, such as
// "HKEY_CURRENT_USER.reg.backup". Only that form is ever removed.
#include <QByteArray>
#include <QString>

namespace RegistryTemporaryFiles {

// The mkostemp template of a temporary file beside the hive: its path and six "X".
QByteArray Template(const QString& hivePath);

// Removes the hive's temporary files: regular files named by Template, owned by
// this user. Only a writer holding the hive's lock may call it: temporary files
// are made only under that lock, so any found then belongs to no live writer.
void RemoveStale(const QString& hivePath);

} // namespace RegistryTemporaryFiles
