#pragma once
// Making a file's replacement durable.
#include <QString>

namespace FileSync {

// Flushes a directory's entries to disk, so that a file renamed into it keeps
// its new name after a power loss: the name then holds the old file or the new
// one, never neither. Some file systems refuse to flush a directory; the rename
// itself has happened all the same, so that is no error.
void SyncDirectory(const QString& dir);

} // namespace FileSync
