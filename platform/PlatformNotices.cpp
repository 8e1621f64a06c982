#include "platform/PlatformNotices.h"

#include <QtGlobal>

namespace PlatformNotices {

namespace {

QtMessageHandler previousHandler = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg && IsHarmless(message))
        return;
    previousHandler(type, context, message);
}

// Qt passes over a runtime directory that is unset or unfit (missing, not a
// directory, not the user's own, not of mode 0700) and takes one of its own
// under /tmp; the run goes on as before, so these notices say nothing about it.
bool IsAboutTheRuntimeDirectory(const QString& message)
{
    static const char* const starts[] = {
        "QStandardPaths: XDG_RUNTIME_DIR not set",
        "QStandardPaths: wrong permissions on runtime directory ",
        "QStandardPaths: runtime directory '",
        "QStandardPaths: error creating runtime directory ",
        "QStandardPaths: error obtaining permissions of runtime directory ",
    };
    for (const char* start : starts) {
        if (message.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

} // namespace

bool IsHarmless(const QString& message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()")
        || IsAboutTheRuntimeDirectory(message);
}

void Hide()
{
    if (previousHandler == nullptr)
        previousHandler = qInstallMessageHandler(Filter);
}

} // namespace PlatformNotices
