#include "platform/RegistryTemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace RegistryTemporaryFiles {

namespace {

constexpr qsizetype RandomLength = 6; // the "XXXXXX" that mkostemp fills in

// The characters mkostemp puts in place of the "X".
bool IsTemplateCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsTemporaryName(const QString& name, const QString& hiveName)
{
    const QString prefix = hiveName + u'.';
    if (name.size() != prefix.size() + RandomLength || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        if (!IsTemplateCharacter(name.at(i)))
            return false;
    }
    return true;
}

bool IsOwnRegularFile(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

QByteArray Template(const QString& hivePath)
{
    return QFile::encodeName(hivePath) + '.' + QByteArray(RandomLength, 'X');
}

void RemoveStale(const QString& hivePath)
{
    const QFileInfo hive(hivePath);
    const QDir dir = hive.absoluteDir();
    const QStringList candidates =
        dir.entryList({hive.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : candidates) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (IsTemporaryName(name, hive.fileName()) && IsOwnRegularFile(path))
            ::unlink(path.constData());
    }
}

} // namespace RegistryTemporaryFiles
