#include "platform/SaveFile.h"

#include "platform/Exceptions.h"
#include "platform/FileSync.h"
#include "platform/TerminationSignals.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes are gathered to this size, so that a file of many short lines costs a
// few calls to the system, not two a line.
constexpr qsizetype BufferSize = 64 * 1024;

QByteArray RandomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(".");
    for (int i = 0; i < 6; ++i)
        suffix += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return suffix;
}

// Tries temporary names beside target until create makes a file under one; the
// errno of the failure, 0 when done.
template <class Create>
int WithFreshName(const QByteArray& target, Create create)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (create(target + RandomSuffix()))
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

QByteArray Directory(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The errors of a file system, or a kernel, that has no unnamed files.
bool RefusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The path through which an unnamed file is given a name.
QByteArray ProcPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Chroots, minimal containers and some sandboxes have no /proc, and there an
// unnamed file cannot be given its name.
bool CanBeNamed(int fd)
{
    struct stat own;
    struct stat throughProc;
    return ::fstat(fd, &own) == 0 && ::stat(ProcPath(fd).constData(), &throughProc) == 0
        && own.st_dev == throughProc.st_dev && own.st_ino == throughProc.st_ino;
}

// The permissions of the user's own file at the name, which its replacement
// keeps. A link, or a file that someone else put there (a shared folder lets
// anyone do so), lends none: the new file then gets those of any new file of
// this user. Nor does a file with other names: a hard link that someone put
// there to a file of the user's that they may write would lend them the report.
bool KeptMode(const QByteArray& target, mode_t& mode)
{
    struct stat existing;
    if (::lstat(target.constData(), &existing) != 0 || !S_ISREG(existing.st_mode) || existing.st_uid != ::geteuid()
        || existing.st_nlink != 1)
        return false;
    mode = existing.st_mode & 07777;
    return true;
}

} // namespace

// The name is taken as given: a link that stands there is replaced by the
// rename, never followed to a file elsewhere.
TSaveFile::TSaveFile(const QString& path, Temporary temporary) : path_(path), target_(QFile::encodeName(path))
{
    {
        // A new file: until its rename, a signal stops the run.
        TerminationSignals::FileLock lock;
        TerminationSignals::SetOutcome(TerminationSignals::Unsettled);
    }
    mode_t mode = 0;
    const bool keepsMode = KeptMode(target_, mode);
    int error = 0;
    if (temporary == Temporary::UnnamedWhereSupported)
        error = OpenUnnamed();
    if (fd_ < 0 && (temporary == Temporary::Named || RefusesUnnamedFiles(error)))
        error = CreateNamed();
    if (fd_ < 0)
        Fail("Cannot create file", error);
    if (keepsMode)
        ::fchmod(fd_, mode);
}

// The errno of the failure, 0 when the file is open. One that could not be
// given its name at the end counts as refused, as on a file system without
// unnamed files.
int TSaveFile::OpenUnnamed()
{
    fd_ = ::open(Directory(target_).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return errno;
    if (CanBeNamed(fd_))
        return 0;
    ::close(fd_);
    fd_ = -1;
    return EOPNOTSUPP;
}

// The errno of the failure, 0 when the file was created.
int TSaveFile::CreateNamed()
{
    // The name is known to the signal thread from the moment the file exists.
    TerminationSignals::FileLock lock;
    return WithFreshName(target_, [this](const QByteArray& name) {
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0)
            return false;
        temporary_ = name;
        TerminationSignals::SetFileInProgress(name);
        return true;
    });
}

// Links the unnamed file under a temporary name, the step before the rename; the
// errno of the failure, 0 when done.
int TSaveFile::NameUnnamed()
{
    const QByteArray open = ProcPath(fd_);
    TerminationSignals::FileLock lock;
    return WithFreshName(target_, [&](const QByteArray& name) {
        if (::linkat(AT_FDCWD, open.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0)
            return false;
        temporary_ = name;
        TerminationSignals::SetFileInProgress(name);
        return true;
    });
}

TSaveFile::~TSaveFile()
{
    Discard();
}

void TSaveFile::Write(const QByteArray& bytes)
{
    buffer_ += bytes;
    if (buffer_.size() >= BufferSize)
        Flush();
}

void TSaveFile::Flush()
{
    qsizetype done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.constData() + done, size_t(buffer_.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("Cannot write file", errno);
        done += n;
    }
    buffer_.clear();
}

void TSaveFile::Commit()
{
    Flush();
    // A full disk or a failing device may only show when the data reaches it.
    if (::fsync(fd_) != 0)
        Fail("Cannot write file", errno);
    if (temporary_.isEmpty()) {
        if (const int error = NameUnnamed())
            Fail("Cannot write file", error);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Cannot write file", errno);
    // From the rename on the outcome is the rename's; a signal waits until the
    // directory, too, is on disk.
    TerminationSignals::FileLock lock;
    if (::rename(temporary_.constData(), target_.constData()) != 0) {
        const int error = errno;
        TerminationSignals::SetOutcome(1);
        Fail("Cannot write file", error);
    }
    temporary_.clear();
    TerminationSignals::SetFileInProgress(QByteArray());
    TerminationSignals::SetOutcome(0);
    FileSync::SyncDirectory(QFileInfo(path_).absolutePath());
}

void TSaveFile::Fail(const char* what, int error) const
{
    throw EFileError(QStringLiteral("%1 \"%2\". %3")
                         .arg(QLatin1String(what), path_, QString::fromLocal8Bit(std::strerror(error))));
}

void TSaveFile::Discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (temporary_.isEmpty())
        return;
    TerminationSignals::FileLock lock;
    ::unlink(temporary_.constData());
    temporary_.clear();
    TerminationSignals::SetFileInProgress(QByteArray());
}
