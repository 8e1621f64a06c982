#include "platform/ExceptionHandler.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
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

void HandleException() noexcept
{
    try {
        const QString text = ExceptionText(CurrentMessage());
        // Runs without a screen leave no one to read the box; the text goes to the
        // error output as well.
        std::fprintf(stderr, "%s: %s\n", qPrintable(Title()), qPrintable(text));
        QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok);
        box.exec();
    } catch (...) {
        // Nothing more can be reported when showing the report itself failed.
    }
}

} // namespace Application
