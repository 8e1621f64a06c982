#include "platform/TerminationSignals.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace TerminationSignals {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// Filled beforehand, so that the signal thread only has to unlink, write and
// end the process.
std::mutex fileMutex;
char fileInProgress[PATH_MAX + 16] = {};
int outcome = Unsettled;
struct Reason {
    char text[256] = {};
    size_t length = 0;
};
Reason reasons[NSIG];

bool blocked = false;
bool installed = false;
sigset_t handled;   // the signals taken by the signal thread
sigset_t startMask; // the mask before the block

// Ends the process by the signal itself, as if it had no handler: a shell that
// started the run then sees the signal and stops as well, where after an exit
// code of 128 + N it would take it that the program handled the signal and go
// on with its script.
[[noreturn]] void EndBy(int number)
{
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(number);
    ::_exit(128 + number); // not reached: the signal has ended the process
}

[[noreturn]] void TakeSignals()
{
    for (;;) {
        int number = 0;
        if (::sigwait(&handled, &number) != 0)
            continue;
        // A writer that is creating or renaming its file finishes that first.
        fileMutex.lock();
        if (fileInProgress[0] != '\0')
            ::unlink(fileInProgress);
        // The file is in place: the run has done its work.
        if (outcome == 0)
            ::_exit(0);
        const Reason& reason = reasons[number];
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, reason.text, reason.length);
        if (outcome != Unsettled)
            ::_exit(outcome);
        EndBy(number);
    }
}

// The line written to the error output for each signal, title first.
void SetReasons(const QByteArray& title)
{
    for (int number : Signals) {
        const QByteArray text =
            title + ": Stopped by signal SIG" + sigabbrev_np(number) + " (" + sigdescr_np(number) + ").\n";
        Reason& reason = reasons[number];
        reason.length = std::min(text.size(), qsizetype(sizeof reason.text - 1));
        std::memcpy(reason.text, text.constData(), reason.length);
    }
}

} // namespace

void Block()
{
    if (blocked)
        return;
    blocked = true;
    sigemptyset(&handled);
    for (int number : Signals) {
        struct sigaction current = {};
        // Ignored by whoever started the program (nohup, a background job): a
        // blocked signal would be kept pending, not dropped, so it stays out.
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&handled, number);
    }
    // SIGPIPE too, which a write to a closed pipe sends to the writing thread:
    // an error output whose reader has gone (a log collector restarted) then
    // fails that write with EPIPE instead of ending the run.
    sigset_t blocking = handled;
    sigaddset(&blocking, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocking, &startMask);
    // Taken from here on, so that a run that waits while it starts (on a display
    // that does not answer) is stopped there as well. Until Install names the
    // program, its reason names it as it was started.
    const char* started = program_invocation_short_name;
    SetReasons(QByteArray(started, qsizetype(std::strcspn(started, "."))));
    std::thread(TakeSignals).detach();
}

void Install(const QString& title)
{
    if (installed)
        return;
    installed = true;
    Block();
    // The signal thread reads the reasons under the same lock.
    std::lock_guard<std::mutex> lock(fileMutex);
    SetReasons(title.toLocal8Bit());
}

void SetFileInProgress(const QByteArray& path)
{
    // A name too long to keep could not have been created either.
    if (path.size() >= qsizetype(sizeof fileInProgress)) {
        fileInProgress[0] = '\0';
        return;
    }
    std::memcpy(fileInProgress, path.constData(), path.size());
    fileInProgress[path.size()] = '\0';
}

void SetOutcome(int exitCode)
{
    outcome = exitCode;
}

FileLock::FileLock()
{
    fileMutex.lock();
}

FileLock::~FileLock()
{
    fileMutex.unlock();
}

void RestoreMaskInChild()
{
    if (blocked)
        ::sigprocmask(SIG_SETMASK, &startMask, nullptr);
}

} // namespace TerminationSignals
