#include "app/ReportFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/Exceptions.h"

#include <QSaveFile>

namespace ReportFile {

void Save(const QStringList& lines, const QString& path)
{
    // QSaveFile writes beside the target, syncs it and renames it into place on
    // commit; without a commit it removes what it wrote.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    // Line by line, so that the text is not held a second and third time.
    // The file buffers its writes, so the line end goes in a call of its own.
    for (const QString& line : lines) {
        const QByteArray bytes = AnsiCodePage::Encode(line);
        if (file.write(bytes) != bytes.size() || file.write("\r\n", 2) != 2)
            break;
    }
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace ReportFile
