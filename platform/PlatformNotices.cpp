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

} // namespace

bool IsHarmless(const QString& message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()")
        || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void Hide()
{
    if (previousHandler == nullptr)
        previousHandler = qInstallMessageHandler(Filter);
}

} // namespace PlatformNotices
