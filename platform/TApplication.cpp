/*
 * Any exception thrown during event delivery goes to Application::HandleException, and the event
 * then counts as unhandled.
 */
#include "platform/TApplication.h"

#include "platform/ExceptionHandler.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application::HandleException();
        return false;
    }
}
