// Character references for the text of a remote request.
#include "common/Funciones.h"

namespace Funciones {

namespace {

// "$" and the printable Latin-1 characters above ASCII, the soft hyphen excepted.
bool NeedsReference(char16_t c)
{
    return c == u'$' || (c >= 0xA0 && c <= 0xFF && c != 0xAD);
}

} // namespace

QString EscXmlFirmaIso(const QString& source)
{
    QString result;
    result.reserve(source.size());
    for (QChar c : source) {
        if (NeedsReference(c.unicode()))
            result += QStringLiteral("&#%1;").arg(c.unicode(), 3, 10, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

} // namespace Funciones
