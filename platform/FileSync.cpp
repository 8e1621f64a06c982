/*
 * Opens a directory read-only and flushes it to disk, doing nothing when the open fails.
 */
#include "platform/FileSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace FileSync {

void SyncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace FileSync
