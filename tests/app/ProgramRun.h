#pragma once
// The real program as a separate process, the way a scheduler or a script starts
// it: its exit, its error output, and what it left in a directory.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

// The environment of a machine without a display: no display, no Qt platform
// named, no runtime directory; the program has to find its own way.
QProcessEnvironment WithoutDisplay(QProcessEnvironment environment);

// Where the program's error output goes: to the test, or into a pipe whose
// reader has already gone, as when a log collector was restarted.
enum class ErrorOutput { Read, PipeWithoutReader };

class ProgramRun {
public:
    // launcher, when given, is a command that starts the program in its place
    // (nohup), as a script may.
    ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments,
               const QString& workingDirectory = QString(), const QStringList& launcher = {},
               ErrorOutput errorOutput = ErrorOutput::Read);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return started_; }
    qint64 Pid() const { return process_.processId(); }
    // Waits until the program ends by itself; false (and the program is killed)
    // when it is still running after the limit, which a run must never need.
    bool Finish(int limitMs = 30000);

    bool ExitedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return process_.exitCode(); }
    // How the program ended, as a shell tells it apart: "exit code 1", or
    // "signal SIGTERM" for a program that the signal ended (status 143).
    std::string Ending() const;
    const QByteArray& Errors() const { return errors_; }

private:
    QProcess process_;
    bool started_ = false;
    QByteArray errors_;
};

// Every entry of a directory, hidden ones included: a report, a temporary file.
QStringList Entries(const QString& dir);
