// Entry point of the program: the units' start-up, the main window, the message
// loop, the units' shutdown.
#include "app/Unit1.h"

#include "mail/Obj_MapiMail.h"
#include "platform/CommandLine.h"
#include "platform/ExceptionHandler.h"
#include "platform/TApplication.h"

#include <QStringList>

namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The units' start-up in the order their units come in the program: the mail
// client, the common functions, the database layer. The application object exists
// before them here because they read the executable's name through it. The
// globals of Funciones (the log switch and the empty log) are set up as the
// program loads, before any of this runs.
void StartUnits()
{
    Obj_MapiMail::StartUp();
    // The database unit's start-up (DBobj) goes here, after the mail client.
}

// Shutdown runs in the reverse order; so far no unit has anything to undo.
void StopUnits()
{
    // The database unit's shutdown (DBobj) goes here.
}

} // namespace

int main(int argc, char** argv)
{
    // The arguments as given, before Qt takes out the options it knows.
    CommandLine::SetArguments(Arguments(argc, argv));
    TApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));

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

    StopUnits();
    return exitCode;
}
