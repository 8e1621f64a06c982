#pragma once
// A file that replaces another whole or not at all: written under a temporary
// name beside its final one, flushed to disk and renamed over it on Commit.
// Until then the final name keeps what it held; a writer that fails or is
// destroyed without a commit removes its temporary file, and so does a
// termination signal (TerminationSignals), so nothing partial is ever left.
#include <QByteArray>
#include <QString>

class TSaveFile {
public:
    // Creates the temporary file; raises EFileError ("Cannot create file") with
    // the system's reason when it cannot.
    explicit TSaveFile(const QString& path);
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

    QString path_;
    QByteArray target_;    // the final name, as the file system takes it
    QByteArray temporary_; // empty once renamed or removed
    int fd_ = -1;
    QByteArray buffer_;
};
