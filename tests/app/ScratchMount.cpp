/*
 * Mounts a tmpfs of a given size on a directory by running mount, and runs umount in the
 * destructor only if that mount succeeded. Each step stores its error text in problem_, so
 * Problem() holds the latest failure. Fill writes one file until the system reports no space left.
 */
#include "ScratchMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The error text of mount or umount, empty on success.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A mount or umount that hangs is reported after 30 seconds instead of blocking the test.
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(" did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return QString();
}

} // namespace

ScratchMount::ScratchMount(const QString& dir, int kilobytes) : dir_(dir)
{
    if (!QDir().mkpath(dir)) {
        problem_ = QStringLiteral("cannot make ") + dir;
        return;
    }
    // kilobytes goes straight into the option, so 64 gives size=64k.
    problem_ = Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                             QStringLiteral("size=%1k,mode=0755").arg(kilobytes),
                                             QStringLiteral("tmpfs"), dir});
    mounted_ = problem_.isEmpty();
    if (!mounted_)
        problem_ = QStringLiteral("cannot mount a small tmpfs here (root and a sandbox that allows mounts "
                                  "are needed): ")
            + problem_;
}

ScratchMount::~ScratchMount()
{
    if (mounted_)
        Run(QStringLiteral("umount"), {dir_});
}

bool ScratchMount::MakeReadOnly()
{
    problem_ = Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir_});
    return problem_.isEmpty();
}

bool ScratchMount::Fill(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(QDir(dir_).filePath(fileName)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(512, 'x');
    // Writes 512-byte blocks until write stops returning a positive count; errno is read before
    // close so it still holds the write's error.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // Only ENOSPC counts as full; any other write error returns false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}
