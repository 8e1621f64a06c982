#pragma once
// The application's default exception handler. No exception may cross Qt's
// event loop, so every event handler runs its work through Application::Guarded,
// which shows what the work raised in a message box with a stop icon and an OK
// button, and lets the program go on.
#include <QString>
#include <exception>
#include <utility>

namespace Application {

// The application's title: the executable's file name up to its first full stop.
QString Title();

// The text the handler shows for an error message: a full stop is added when the
// message does not end in one.
QString ExceptionText(const QString& message);

// Whether a failure ends the run. Where the window is shown to nobody (the
// offscreen or the minimal platform) no one can read a status text or close a
// message box, so the program sets this: a failure then ends the run with exit
// code 1 instead of waiting for the user. Off by default: the window waits, as on a desktop.
void SetEndOnFailure(bool end);

// True when the platform in use shows windows to nobody.
bool ShownToNobody();

// Reports a failure that leaves the window waiting for the user: its text goes
// to the error output as "<title>: <text>", and when failures end the run, the
// run ends with exit code 1 as soon as the event loop gets control.
void ReportFailure(const QString& text);

// Shows the message box for the exception being handled; call it inside a catch
// block. The box is modal: it returns when the user closes it. When failures end
// the run there is no box: the text is reported and the run ends.
void HandleException() noexcept;

template <class Work>
void Guarded(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (...) {
        HandleException();
    }
}

} // namespace Application
