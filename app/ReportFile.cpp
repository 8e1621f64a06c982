#include "app/ReportFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/SaveFile.h"

namespace ReportFile {

void Save(const QStringList& lines, const QString& path)
{
    TSaveFile file(path);
    // Line by line, so that the text is not held a second and third time.
    for (const QString& line : lines) {
        file.Write(AnsiCodePage::Encode(line));
        file.Write(QByteArrayLiteral("\r\n"));
    }
    file.Commit();
}

} // namespace ReportFile
