#include "TerminalRun.h"

#include <QDeadlineTimer>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Strings and the null-ended pointer array that execve takes, made before the
// fork: the child may only call functions that are safe after a fork.
class CStrings {
public:
    explicit CStrings(const QStringList& strings)
    {
        for (const QString& s : strings)
            strings_.push_back(s.toStdString());
        for (std::string& s : strings_)
            pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    char* const* Get() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

} // namespace

TerminalRun::TerminalRun(const QProcessEnvironment& environment, const QStringList& command)
{
    CStrings arguments(command);
    CStrings variables(environment.toStringList());
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ != 0)
        return;
    // A shell started in the background has SIGINT ignored, and an ignored
    // signal stays ignored across exec; a terminal's command starts afresh.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
        ::signal(number, SIG_DFL);
    ::execve(arguments.Get()[0], arguments.Get(), variables.Get());
    ::_exit(127);
}

TerminalRun::~TerminalRun()
{
    if (Started() && !ended_)
        KillSession();
    if (master_ >= 0)
        ::close(master_);
}

bool TerminalRun::Type(const QByteArray& keys)
{
    return ::write(master_, keys.constData(), size_t(keys.size())) == keys.size();
}

bool TerminalRun::Finish(int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    while (!ended_ && !limit.hasExpired()) {
        ReadOutput(50);
        ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    }
    const bool byItself = ended_;
    if (!byItself)
        KillSession();
    ReadOutput(0);
    return byItself;
}

int TerminalRun::EndingSignal() const
{
    return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

int TerminalRun::ExitCode() const
{
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

// Also keeps the terminal's buffer from filling, which would stop the command.
void TerminalRun::ReadOutput(int waitMs)
{
    pollfd ready{master_, POLLIN, 0};
    char buffer[4096];
    while (::poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        output_.append(buffer, n);
        waitMs = 0;
    }
}

// The command leads its session and its process group, with whatever it started.
void TerminalRun::KillSession()
{
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    ended_ = true;
}
