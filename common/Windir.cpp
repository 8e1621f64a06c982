// The Windows directory of this system: the directory in WINDIR, else /etc. It
// is returned whole however long it is, and without a "/" added.
#include "common/Funciones.h"

namespace Funciones {

QString windir()
{
    const QString dir = qEnvironmentVariable("WINDIR");
    return dir.isEmpty() ? QStringLiteral("/etc") : dir;
}

} // namespace Funciones
