#include "db/DBobj.h"

#include "platform/Classes.h"
#include "platform/FormatSettings.h"
#include "platform/TDateTime.h"

// Made empty when the program starts; nothing in the library reads or clears it.
QStringList LogsQuerys;

namespace {

// The log keeps at most this many items before a new entry is added.
constexpr qsizetype LogTrimLimit = 500;

} // namespace

void add_log(const QStringList& sql)
{
    while (LogsQuerys.size() > LogTrimLimit)
        LogsQuerys.removeFirst();
    const TDateTime now = Now();
    LogsQuerys.append(FormatDateTime(QStringLiteral("dd/MM/yyyy"), now) + QStringLiteral(" - ")
                      + FormatDateTime(QStringLiteral("hh:nn:ss"), now));
    LogsQuerys.append(Strings::Text(sql));
}
