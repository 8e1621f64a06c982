#include "app/ReportFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/Classes.h"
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
    const QByteArray bytes = AnsiCodePage::Encode(Strings::Text(lines));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace ReportFile
