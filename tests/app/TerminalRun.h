#pragma once
// A command run as from a terminal: in a session of its own on a new
// pseudo-terminal, whose line discipline turns a typed Ctrl-C into SIGINT for
// every process of the foreground group, as a user's keyboard does.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <sys/types.h>

class TerminalRun {
public:
    // command[0] is the program's full path. The command starts with the signal
    // dispositions and mask a login shell has, whatever this process has.
    TerminalRun(const QProcessEnvironment& environment, const QStringList& command);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool Started() const { return pid_ > 0; }
    // Keys as typed at the terminal ("\x03" is Ctrl-C).
    bool Type(const QByteArray& keys);
    // Waits until the command ends by itself; false (and its session is killed)
    // when it is still running after the limit.
    bool Finish(int limitMs = 30000);

    // The signal that ended the command, 0 when it exited by itself.
    int EndingSignal() const;
    int ExitCode() const;
    // What the command wrote to the terminal.
    const QByteArray& Output() const { return output_; }

private:
    void ReadOutput(int waitMs);
    void KillSession();

    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = 0;
    bool ended_ = false;
    QByteArray output_;
};
