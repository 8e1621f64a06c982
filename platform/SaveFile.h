#pragma once
// A file that replaces another whole or not at all: written to a temporary file
// beside its final name, flushed to disk and renamed over it on Commit, which
// replaces the name as rename(2) does (a link there is replaced, not followed).
// Until then the final name keeps what it held. The temporary file has no name
// while it is written (O_TMPFILE), so even a killed or crashed run leaves
// nothing; it gets one (the final name, "." and six letters or digits) only for
// the rename. Where the file system has no unnamed files, or /proc is missing,
// it is a named one from the start, which a writer that fails or is destroyed
// without a commit removes, and so does a termination signal
// (TerminationSignals). The rename settles the run's outcome: a signal that
// comes after it ends the run with 0 when the file is in place, with 1 when the
// rename failed.
#include <QByteArray>
#include <QString>

class TSaveFile {
public:
    enum class Temporary {
        UnnamedWhereSupported, // named only where the file system refuses unnamed files
        Named,                 // that fallback, always (for its tests)
    };

    // Creates the temporary file; raises EFileError ("Cannot create file") with
    // the system's reason when it cannot.
    explicit TSaveFile(const QString& path, Temporary temporary = Temporary::UnnamedWhereSupported);
    ~TSaveFile();
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;

    // Raise EFileError ("Cannot write file") with the system's reason, such as
    // "No space left on device"; the final name is then left as it was.
    void Write(const QByteArray& bytes);
    void Commit();

private:
    void Flush();
    [[noreturn]] void Fail(const char* what, int error) const;
    void Discard() noexcept;
    int OpenUnnamed();
    int CreateNamed();
    int NameUnnamed();

    QString path_;
    QByteArray target_;    // the final name, as the file system takes it
    QByteArray temporary_; // the temporary name; empty while unnamed, once renamed or removed
    int fd_ = -1;
    QByteArray buffer_;
};
