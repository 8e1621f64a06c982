#include "platform/AccessDatabaseFile.h"

#include "platform/Exceptions.h"

#include <QFile>

namespace AccessDatabaseFile {

namespace {
// The first page of a Jet database (Access 97 to 2003, .mdb) or of its ACE
// successor (.accdb) begins with these bytes.
constexpr char Magic[] = {0x00, 0x01, 0x00, 0x00};
constexpr qsizetype MagicSize = sizeof(Magic);
const QByteArray JetName("Standard Jet DB\0", 16);
const QByteArray AceName("Standard ACE DB\0", 16);
} // namespace

void CheckIsAccessDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(MagicSize + JetName.size());
    const QByteArray name = head.mid(MagicSize);
    if (!head.startsWith(QByteArray(Magic, MagicSize)) || (name != JetName && name != AceName))
        throw EDatabaseError(QStringLiteral("'%1' is not an Access database").arg(path));
}

} // namespace AccessDatabaseFile
