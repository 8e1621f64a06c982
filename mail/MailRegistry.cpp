// The program's own registry key, where the chosen mail program is remembered.
#include "mail/Obj_MapiMail.h"

#include "platform/Registry.h"
#include "platform/TextRules.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString ExecutablePath()
{
    // Without an application object, the path is read from the /proc/self/exe link; when that
    // fails, the name comes out empty and ProgramKey gives no key.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString ProgramKey()
{
    const QString name = Obj_MapiMail::ProgramKeyName(ExecutablePath());
    // An empty name gives an empty key, which makes both accessors do nothing instead of touching
    // the parent Velmora key.
    return name.isEmpty() ? QString() : "Software\\Velmora\\" + name;
}

} // namespace

namespace Obj_MapiMail {

QString ProgramKeyName(const QString& executablePath)
{
    // completeBaseName drops only the last suffix, so a path ending in quelto.exe gives quelto,
    // which is compared here in ASCII upper case.
    const QString name = QFileInfo(executablePath).completeBaseName();
    // This executable shares its settings with the one it was derived from.
    if (TextRules::UpperAscii(name) == "QUELTO")
        return QStringLiteral("BUNTOX");
    return name;
}

void get_key_value_CURRENT_USER(const QString& clave, QString& value)
{
    value.clear();
    const QString key = ProgramKey();
    if (key.isEmpty())
        return;
    TRegistry registry;
    registry.SetRootKey(HKEY::HKEY_CURRENT_USER);
    // KeyExists is checked first and OpenKey gets false, so a read never creates the key.
    if (!registry.KeyExists(key) || !registry.OpenKey(key, false))
        return;
    value = registry.ReadString(clave);
    registry.CloseKey();
}

void set_key_value_CURRENT_USER(const QString& clave, const QString& value)
{
    const QString key = ProgramKey();
    if (key.isEmpty())
        return;
    TRegistry registry;
    registry.SetRootKey(HKEY::HKEY_CURRENT_USER);
    // Here true lets OpenKey create the program's key the first time a value is stored.
    if (!registry.OpenKey(key, true))
        return;
    registry.WriteString(clave, value);
    registry.CloseKey();
}

} // namespace Obj_MapiMail
