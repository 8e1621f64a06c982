#pragma once
// SIGTERM, SIGINT and SIGHUP, the signals with which a scheduler, a service
// manager or a shell stops a run. Once installed, such a signal ends the process
// at once, wherever it is (a query waiting on the server, a file half written):
// the temporary file being written is removed, so neither it nor a partial file
// is left, an earlier file of the same name stays as it was, the reason goes to
// the error output and the exit code is 128 + the signal's number, as shells
// report it.
#include <QByteArray>
#include <QString>

#include <signal.h>

namespace TerminationSignals {

// From here on the three signals end the process as above; title begins the
// line written to the error output.
void Install(const QString& title);

// The temporary file under way, removed when a signal comes; an empty path
// means none. Set and clear it while the signals are held, so that the file and
// the name the signal handler knows are never out of step.
void SetFileInProgress(const QByteArray& path);

// While it lives the three signals wait on this thread; one that came in the
// meantime is handled when it goes.
class Held {
public:
    Held();
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    sigset_t previous_;
};

} // namespace TerminationSignals
