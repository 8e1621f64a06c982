#pragma once
// SIGTERM, SIGINT and SIGHUP, the signals with which a scheduler, a service
// manager or a shell stops a run. From Block on, such a signal ends the process
// at once, wherever it is (a query waiting on the server, a file half written):
// the temporary file being written is removed, so neither it nor a partial file
// is left, an earlier file of the same name stays as it was, the reason goes to
// the error output and the process ends by the signal itself, which shells
// report as 128 + the signal's number. A signal ignored when the program started
// (nohup, a shell's background job) stays ignored. Once the file's rename has
// settled the outcome, a signal ends the run with that outcome instead
// (SetOutcome). SIGPIPE is blocked as well, so that a closed error output does
// not end the run.
//
// The signals are blocked in every thread and taken by one thread of their own,
// so that wherever they are sent the file's name is read under the same lock as
// the writer sets it.
#include <QByteArray>
#include <QString>

namespace TerminationSignals {

// Blocks the signals that are not ignored, and SIGPIPE; call it first thing in
// main, before any thread starts, so that every thread inherits the block. From
// here on the signals end the process as above, also while it starts (a display
// that does not answer); the line written to the error output begins with the
// name the program was started under until Install gives its title.
void Block();

// Title begins the line written to the error output from here on. Blocks the
// signals first where Block was not called.
void Install(const QString& title);

// The temporary file under way, removed when a signal comes; an empty path
// means none. Set and clear it under a FileLock, together with creating or
// renaming the file, so that the file and the name known here never differ.
void SetFileInProgress(const QByteArray& path);

// The run's outcome is settled (its file is in place, or renaming it failed):
// from here on a signal ends the process with this exit code, after removing
// the temporary file under way, and gives its reason only when the code is not
// 0. Unsettled, the start, lets a signal stop the run. Set it under a
// FileLock, together with the step that settles it.
constexpr int Unsettled = -1;
void SetOutcome(int exitCode);

// While it lives a signal waits before it ends the process.
class FileLock {
public:
    FileLock();
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
};

// Gives back the signal mask the program started with. A child process inherits
// the block; call this in it (after fork, before exec), where only functions
// safe in a signal handler may run, so that the child can be stopped as usual.
void RestoreMaskInChild();

} // namespace TerminationSignals
