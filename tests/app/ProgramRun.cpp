/*
 * Runs the built program as a child process and collects what it writes to standard error. The
 * constructor sets the environment, the working directory and an optional launcher, then starts
 * the process and records whether it started. Finish waits up to a limit, kills on timeout and
 * appends the error output, and the destructor kills a process that is still running. Ending,
 * ExitCode and ExitedNormally read the ended QProcess, so they only mean something after Finish.
 */
#include "ProgramRun.h"

#include <QDir>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QProcessEnvironment WithoutDisplay(QProcessEnvironment environment)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProgramRun::ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments,
                       const QString& workingDirectory, const QStringList& launcher, ErrorOutput errorOutput)
{
    int pipeEnds[2] = {-1, -1};
    if (errorOutput == ErrorOutput::PipeWithoutReader) {
        // O_CLOEXEC keeps both ends out of the exec'd program; the dup2 copy on descriptor 2 has
        // that flag cleared, so only it survives.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        ::close(pipeEnds[0]);
        const int writeEnd = pipeEnds[1];
        // SIGPIPE as a program normally starts with it, whatever this process does with it.
        process_.setChildProcessModifier([writeEnd] {
            ::dup2(writeEnd, STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
        });
    }
    process_.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process_.setWorkingDirectory(workingDirectory);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The launcher's words come first, so with the /bin/sh launcher the shell becomes the program
    // and the binary's path one of its arguments.
    QStringList command = launcher + QStringList{QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane")} + arguments;
    const QString program = command.takeFirst();
    process_.start(program, command);
    started_ = process_.waitForStarted();
    // This process's copy of the write end closes after the start, leaving the child's descriptor
    // 2 as the only writer.
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
}

ProgramRun::~ProgramRun()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

std::string ProgramRun::Ending() const
{
    if (ExitedNormally())
        return "exit code " + std::to_string(ExitCode());
    // For a program that a signal ended, QProcess gives the signal's number.
    return std::string("signal SIG") + sigabbrev_np(ExitCode());
}

bool ProgramRun::Finish(int limitMs)
{
    const bool finished = process_.waitForFinished(limitMs);
    if (!finished) {
        process_.kill();
        process_.waitForFinished();
    }
    // Read after the wait, even after a kill, so a timed-out run keeps its error output too.
    errors_ += process_.readAllStandardError();
    return finished;
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
