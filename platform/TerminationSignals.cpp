#include "platform/TerminationSignals.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace TerminationSignals {

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler reads: filled beforehand, since a signal handler may only
// call the few functions that are safe there (unlink, write, _exit).
char fileInProgress[PATH_MAX + 16] = {};
struct Reason {
    char text[256] = {};
    size_t length = 0;
};
Reason reasons[NSIG];

sigset_t TheSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : Signals)
        sigaddset(&set, number);
    return set;
}

void OnSignal(int number)
{
    if (fileInProgress[0] != '\0')
        ::unlink(fileInProgress);
    const Reason& reason = reasons[number];
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, reason.text, reason.length);
    ::_exit(128 + number);
}

} // namespace

void Install(const QString& title)
{
    for (int number : Signals) {
        const QByteArray text = title.toLocal8Bit() + ": Stopped by signal SIG" + sigabbrev_np(number) + " ("
            + sigdescr_np(number) + ").\n";
        Reason& reason = reasons[number];
        reason.length = std::min(text.size(), qsizetype(sizeof reason.text - 1));
        std::memcpy(reason.text, text.constData(), reason.length);

        struct sigaction action = {};
        action.sa_handler = OnSignal;
        action.sa_mask = TheSignals(); // one handler at a time
        ::sigaction(number, &action, nullptr);
    }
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

Held::Held()
{
    const sigset_t set = TheSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

Held::~Held()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace TerminationSignals
