// Entry point of the program: the units' start-up, the main window and the
// message loop.
#include "app/Unit1.h"

#include "mail/Obj_MapiMail.h"
#include "platform/CommandLine.h"
#include "platform/ExceptionHandler.h"
#include "platform/PlatformNotices.h"
#include "platform/TApplication.h"
#include "platform/TerminationSignals.h"

#include <QStringList>
#include <QtGlobal>

namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The units' start-up in the order their units come in the program: the mail
// client, the common functions, the database layer. Only the mail client has
// work to do here (it reads the registry, so the application object exists
// first); the globals of Funciones (the log switch and the empty log) and of
// DBobj (the SQL log and the connection parameters) are set up as the program
// loads, before any of this runs, and none of the three has shutdown work.
void StartUnits()
{
    Obj_MapiMail::StartUp();
}

// With no display to show the window on (a service, a terminal session), the
// window is made offscreen: the report is written all the same, where Qt would
// otherwise abort for want of a screen. A platform named by the user stands.
void ChooseScreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists, so that all of them leave the stop signals to the
    // one thread that handles them, started here, and none is ended by a write
    // to an error output whose reader has gone. A run that waits while it
    // starts (on a display that does not answer) can be stopped too.
    TerminationSignals::Block();
    // The arguments as given, before Qt takes out the options it knows.
    CommandLine::SetArguments(Arguments(argc, argv));
    ChooseScreen();
    PlatformNotices::Hide();
    TApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    // A window shown to nobody cannot be read or closed: a failure ends the run
    // with exit code 1 rather than leave a process waiting for ever.
    Application::SetEndOnFailure(Application::ShownToNobody());
    // A scheduler or a shell that stops the run gets a clean end: no report, no
    // temporary file, the reason on the error output under the program's title.
    TerminationSignals::Install(Application::Title());

    // A unit that cannot start leaves nothing to run: its error is shown and the
    // process ends without a report.
    try {
        StartUnits();
    } catch (...) {
        Application::HandleException();
        return 1;
    }

    int exitCode = 1;
    {
        TPrincipal principal;
        Principal = &principal;
        principal.show();
        // Some window managers leave a new window inactive; the first activation
        // is what starts the work.
        principal.activateWindow();
        QApplication::exec();
        exitCode = principal.ExitCode();
        Principal = nullptr;
    }

    return exitCode;
}
