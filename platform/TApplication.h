#pragma once
// The application object. Event handlers run their work through
// Application::Guarded; this is the last net under them: whatever an event or a
// slot still raises is shown by the default exception handler instead of
// crossing Qt's event loop, and the program goes on.
#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
