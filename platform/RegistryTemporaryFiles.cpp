/*
 * Builds the mkostemp template for a hive's temporary file and removes leftovers of that form.
 * Both functions take the prefix from TemporaryPrefix, so RemoveStale matches exactly the names
 * Template yields once its six "X" are filled. A match is unlinked only when lstat finds a regular
 * file owned by the effective user.
 */
#include "platform/RegistryTemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace RegistryTemporaryFiles {

namespace {

constexpr qsizetype RandomLength = 6; // the "XXXXXX" that mkostemp fills in

// What every temporary file of the hive begins with.
QString TemporaryPrefix(const QString& hiveFileName)
{
    return u'.' + hiveFileName + QStringLiteral(".tolvane-temp.");
}

// The characters mkostemp puts in place of the "X".
bool IsTemplateCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool IsTemporaryName(const QString& name, const QString& prefix)
{
    // For hive "a.reg" the prefix ".a.reg.tolvane-temp." has 20 characters, so only 26-character
    // names pass and the loop checks the last six.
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
    // lstat judges a symbolic link itself, never its target, and a link is not S_ISREG, so it
    // stays.
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

} // namespace

QByteArray Template(const QString& hivePath)
{
    const QFileInfo hive(hivePath);
    return QFile::encodeName(hive.path() + u'/' + TemporaryPrefix(hive.fileName())) + QByteArray(RandomLength, 'X');
}

void RemoveStale(const QString& hivePath)
{
    const QFileInfo hive(hivePath);
    const QDir dir = hive.absoluteDir();
    const QString prefix = TemporaryPrefix(hive.fileName());
    // The wildcard only narrows the listing; IsTemporaryName decides. Hidden is needed because
    // every temporary name begins with a dot.
    const QStringList candidates = dir.entryList({prefix + u'*'}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : candidates) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (IsTemporaryName(name, prefix) && IsOwnRegularFile(path))
            ::unlink(path.constData());
    }
}

} // namespace RegistryTemporaryFiles
