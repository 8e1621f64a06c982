#include "ProgramRun.h"

#include <QDir>

#include <cstring>

QProcessEnvironment WithoutDisplay(QProcessEnvironment environment)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

ProgramRun::ProgramRun(const QProcessEnvironment& environment, const QStringList& arguments,
                       const QString& workingDirectory, const QStringList& launcher)
{
    process_.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process_.setWorkingDirectory(workingDirectory);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList command = launcher + QStringList{QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane")} + arguments;
    const QString program = command.takeFirst();
    process_.start(program, command);
    started_ = process_.waitForStarted();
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
    errors_ += process_.readAllStandardError();
    return finished;
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
