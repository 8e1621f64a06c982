/*
 * Finds each hive's file and reads or replaces it on disk. Load reads at most one byte past
 * RegistryHive::MaxHiveBytes and hands the bytes to RegistryHive::Parse. Update takes an exclusive
 * flock on a ".lock" file beside the hive, removes stale temporary files, loads the hive, lets the
 * caller change it, serializes it and writes it through a temporary file that is renamed over the
 * hive. The lock descriptor stays open until Update returns, so the lock covers the whole read,
 * change and write. Writable only checks directory permissions and takes no lock.
 */
#include "platform/RegistryFile.h"

#include "platform/Exceptions.h"
#include "platform/FileSync.h"
#include "platform/ReadUpTo.h"
#include "platform/RegistryTemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegistryFile {

namespace {

// One file descriptor, closed when its owner goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // The current descriptor is closed first, and other is left at -1, so exactly one owner closes
    // the taken descriptor; the self-check keeps a self-move from closing its own descriptor.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close succeeded (a late write error shows here).
    bool close()
    {
        // fd_ is cleared before closing, so the destructor never closes the same number again even
        // when the close fails.
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    void reset() noexcept
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

QString SystemError(const QString& what, const QString& path)
{
    // errno is read here, so this must be called straight after the failing call, before anything
    // else can change errno.
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    // write may take fewer bytes than asked; for 10 bytes, a first write of 6 leaves 4 for the
    // next pass. EINTR retries, and a zero or failed write gives false.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The user's hive may hold passwords, so a new one is private to the user.
mode_t FileMode(HKEY root, const QString& path)
{
    struct stat st;
    // An existing hive's permission bits, set-id and sticky bits included, are kept across a
    // rewrite; the lock file also gets the hive's mode.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return st.st_mode & 07777;
    return root == HKEY::HKEY_CURRENT_USER ? 0600 : 0644;
}

// Temporary file beside the target, flushed to disk, then renamed over it.
bool ReplaceAtomically(const QString& path, const QByteArray& bytes, mode_t mode, QString& error)
{
    QByteArray name = RegistryTemporaryFiles::Template(path);
    // mkostemp fills in the template in place, so name then holds the real temporary path that
    // rename and unlink use.
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = SystemError(QStringLiteral("Cannot create a temporary file beside"), path);
        return false;
    }
    // Short-circuit order: all bytes, then the mode, then fsync, then a checked close, all before
    // rename, so the hive's name never points at data not yet on disk.
    const bool written = WriteAll(fd.get(), bytes) && ::fchmod(fd.get(), mode) == 0
        && ::fsync(fd.get()) == 0 && fd.close();
    // On any failure the temporary file is unlinked and the old hive stays in place.
    if (!written || ::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        error = SystemError(QStringLiteral("Cannot write registry hive"), path);
        ::unlink(name.constData());
        return false;
    }
    // Syncing the directory makes the rename itself reach the disk.
    FileSync::SyncDirectory(QFileInfo(path).absolutePath());
    return true;
}

bool LockHive(HKEY root, const QString& path, FileDescriptor& lock, QString& error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("Cannot create the directory of registry hive \"%1\"").arg(path);
        return false;
    }
    const QString lockPath = path + QStringLiteral(".lock");
    // The lock is on a separate file because the hive is replaced by rename, and a lock on the
    // hive's own file would stay on the inode that the rename discards.
    FileDescriptor fd(::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                             FileMode(root, path)));
    if (!fd.valid()) {
        error = SystemError(QStringLiteral("Cannot open the lock file"), lockPath);
        return false;
    }
    int result;
    do
        result = ::flock(fd.get(), LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = SystemError(QStringLiteral("Cannot lock"), lockPath);
        return false;
    }
    // The caller now owns the lock, and it is released when the caller's descriptor closes.
    lock = std::move(fd);
    return true;
}

// The user's configuration directory as the XDG rules have it: XDG_CONFIG_HOME
// when it is an absolute path (a relative one is invalid and ignored, or the
// settings would move with the current directory), else ~/.config.
QString UserConfigDirectory()
{
    const QString configHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    // An unset or empty variable gives an empty string, which is not absolute, so ~/.config is
    // used.
    if (QDir::isAbsolutePath(configHome))
        return configHome;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString HiveName(HKEY root)
{
    switch (root) {
    case HKEY::HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY::HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY::HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

QString HivePath(HKEY root)
{
    const QString file = HiveName(root) + QStringLiteral(".reg");
    const QString moved = qEnvironmentVariable(DirectoryVariable);
    // A non-empty TOLVANE_REGISTRY_DIR holds all three hives; otherwise HKEY_LOCAL_MACHINE maps to
    // "/etc/tolvane/HKEY_LOCAL_MACHINE.reg".
    if (!moved.isEmpty())
        return moved + u'/' + file;
    if (root == HKEY::HKEY_CURRENT_USER)
        return UserConfigDirectory() + QStringLiteral("/tolvane/") + file;
    return QStringLiteral("/etc/tolvane/") + file;
}

RegistryHive::Hive Load(HKEY root)
{
    const QString path = HivePath(root);
    QFile file(path);
    if (!file.exists())
        return RegistryHive::Parse(QByteArray(), HiveName(root), path);
    if (!file.open(QIODevice::ReadOnly))
        throw ERegistryException(
            QStringLiteral("Cannot read registry hive \"%1\": %2").arg(path, file.errorString()));
    // One byte past the limit is enough for the parser to refuse the file.
    const QByteArray bytes = ReadUpTo(file, RegistryHive::MaxHiveBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw ERegistryException(
            QStringLiteral("Cannot read registry hive \"%1\": %2").arg(path, file.errorString()));
    return RegistryHive::Parse(bytes, HiveName(root), path);
}

bool Writable(HKEY root)
{
    QFileInfo dir(QFileInfo(HivePath(root)).absolutePath());
    // Walks up to the nearest directory that exists, since LockHive's mkpath would create the rest
    // inside it; with /etc/tolvane missing, /etc is checked for write and search permission.
    while (!dir.exists() && !dir.isRoot())
        dir.setFile(dir.absolutePath());
    return dir.isDir() && ::access(QFile::encodeName(dir.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

bool Update(HKEY root, const std::function<bool(RegistryHive::Hive&)>& change, QString& error)
{
    const QString path = HivePath(root);
    FileDescriptor lock;
    if (!LockHive(root, path, lock, error))
        return false;
    // A temporary file found now comes from a writer that died, since ReplaceAtomically runs only
    // inside Update while the lock is held.
    RegistryTemporaryFiles::RemoveStale(path);
    // When Load throws, unwinding closes the lock descriptor and the file is left untouched.
    RegistryHive::Hive hive = Load(root);
    if (!change(hive))
        return true;
    const std::optional<QByteArray> text = RegistryHive::Serialize(hive);
    if (!text) {
        error = QStringLiteral("Registry hive \"%1\" would grow past %2 bytes")
                    .arg(path)
                    .arg(RegistryHive::MaxHiveBytes);
        return false;
    }
    return ReplaceAtomically(path, *text, FileMode(root, path), error);
}

} // namespace RegistryFile
