#pragma once
// A small tmpfs mounted on a directory for the life of the object: a file system
// that fills up after a few kilobytes, or that can be made read-only. Mounting
// needs root and a sandbox that allows it; Problem() says why when it failed.
#include <QString>

class ScratchMount {
public:
    ScratchMount(const QString& dir, int kilobytes);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    const QString& Problem() const { return problem_; }
    // From here on nothing can be written to it.
    bool MakeReadOnly();
    // Fills the free space with one file, so that the next write fails.
    bool Fill(const QString& fileName);

private:
    QString dir_;
    QString problem_;
    bool mounted_ = false;
};
