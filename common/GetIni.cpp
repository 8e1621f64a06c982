// Configuration values: the user's registry first, the INI file second, and a
// value found in the INI file kept in the registry for the next lookup.
#include "common/Funciones.h"
#include "common/IniText.h"
#include "platform/TextRules.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Funciones {

namespace {

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// The file name without its directory.
QString FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The file name with its extension (the text from its last dot on) replaced.
QString ChangeExtension(const QString& fileName, const QString& extension)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString IniPath(const QString& Programa)
{
    QString first = Programa;
    QString name = FileName(Programa);
    if (Programa.isEmpty()) {
        name = ChangeExtension(FileName(ExecutablePath()), QStringLiteral(".ini"));
        first = QDir::currentPath() + u'/' + name;
    }
    return FileExists(first) ? first : windir() + u'/' + name;
}

// The value of the first key line after the section header; the search goes on
// past later headers, as the lookup always has.
bool FindInIni(const QStringList& lines, const QString& header, const QString& key, QString& value)
{
    bool sectionFound = false;
    for (const QString& line : lines) {
        if (!sectionFound) {
            sectionFound = TextRules::UpperAscii(line) == header;
            continue;
        }
        if (TextRules::UpperAscii(saco_campo(line, 1, u'=', u'"', false)) == key) {
            value = line.mid(key.size() + 1);
            return true;
        }
    }
    return false;
}

} // namespace

QString get_ini(const QString& Programa, const QString& grupo, const QString& clave)
{
    const QString program = Programa.isEmpty() ? FileName(ExecutablePath()) : FileName(Programa);
    const QString baseName = ChangeExtension(program, QString());

    TRegistry registry;
    QString value;
    if (registry.OpenKey(QStringLiteral("Software\\Velmora\\") + baseName + QStringLiteral("\\Ini\\") + grupo, true)) {
        if (registry.ValueExists(clave))
            value = registry.ReadString(clave);
        else
            registry.WriteString(clave, QString());
    }
    if (!value.isEmpty())
        return value;

    const QString header = TextRules::UpperAscii(u'[' + grupo + u']');
    const QString key = TextRules::UpperAscii(clave);
    const QString path = IniPath(Programa);
    if (!FileExists(path))
        return QString();
    if (FindInIni(IniText::ReadLines(path), header, key, value))
        registry.WriteString(key, value);
    return value;
}

} // namespace Funciones
