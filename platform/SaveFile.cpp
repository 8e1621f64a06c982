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

// A link is replaced through what it points to, and an existing file keeps its
// permissions; a new one gets those of any new file of this user.
QString FinalPath(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

} // namespace

TSaveFile::TSaveFile(const QString& path) : path_(path), target_(QFile::encodeName(FinalPath(path)))
{
    struct stat existing;
    const bool replaces = ::stat(target_.constData(), &existing) == 0;
    // The name is known to the signal handler from the moment the file exists.
    TerminationSignals::Held held;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = target_ + RandomSuffix();
        fd_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        Fail("Cannot create file", error);
    }
    TerminationSignals::SetFileInProgress(temporary_);
    if (replaces)
        ::fchmod(fd_, existing.st_mode & 07777);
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
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Cannot write file", errno);
    {
        TerminationSignals::Held held;
        if (::rename(temporary_.constData(), target_.constData()) != 0)
            Fail("Cannot write file", errno);
        temporary_.clear();
        TerminationSignals::SetFileInProgress(QByteArray());
    }
    FileSync::SyncDirectory(QFileInfo(QFile::decodeName(target_)).absolutePath());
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
    TerminationSignals::Held held;
    ::unlink(temporary_.constData());
    temporary_.clear();
    TerminationSignals::SetFileInProgress(QByteArray());
}
