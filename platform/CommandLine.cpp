#include "platform/CommandLine.h"

#include <QCoreApplication>
#include <optional>

namespace {

std::optional<QStringList>& Override()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

QStringList Raw()
{
    if (Override())
        return *Override();
    return QCoreApplication::arguments();
}

// The program stays at index 0 even when its own name is empty; only the
// arguments after it are filtered.
QStringList Effective()
{
    const QStringList raw = Raw();
    QStringList result;
    result << (raw.isEmpty() ? QString() : raw.first());
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (!raw.at(i).isEmpty())
            result << raw.at(i);
    }
    return result;
}

} // namespace

int ParamCount()
{
    return static_cast<int>(Effective().size() - 1);
}

QString ParamStr(int i)
{
    const QStringList arguments = Effective();
    if (i < 0 || i >= arguments.size())
        return QString();
    return arguments.at(i);
}

namespace CommandLine {

void SetArguments(const QStringList& arguments)
{
    Override() = arguments;
}

void Reset()
{
    Override().reset();
}

} // namespace CommandLine
