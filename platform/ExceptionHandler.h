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

// Shows the message box for the exception being handled; call it inside a catch
// block. The box is modal: it returns when the user closes it.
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
