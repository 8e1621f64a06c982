#include "platform/ExceptionHandler.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>

namespace Application {

QString Title()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.section(u'.', 0, 0);
}

QString ExceptionText(const QString& message)
{
    if (!message.isEmpty() && !message.endsWith(u'.'))
        return message + u'.';
    return message;
}

namespace {

bool endOnFailure = false;

QString CurrentMessage()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace

void SetEndOnFailure(bool end)
{
    endOnFailure = end;
}

bool ShownToNobody()
{
    // Both draw into memory only; no screen shows what they draw.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void ReportFailure(const QString& text)
{
    // Runs without a screen leave no one to read the window; the text goes to
    // the error output as well.
    std::fprintf(stderr, "%s: %s\n", qPrintable(Title()), qPrintable(text));
    if (!endOnFailure)
        return;
    // Queued, so that it also ends a run whose event loop has not started yet;
    // the handler that failed returns first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

void HandleException() noexcept
{
    try {
        const QString text = ExceptionText(CurrentMessage());
        ReportFailure(text);
        if (endOnFailure)
            return;
        QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok);
        box.exec();
    } catch (...) {
        // Nothing more can be reported when showing the report itself failed.
    }
}

} // namespace Application
