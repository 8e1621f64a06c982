/*
 * Turns query lines into the form-encoded text that the request's Query element carries.
 */
#include "db/RequestText.h"

#include "common/Funciones.h"

namespace RequestText {

QString EncodedQuery(const QStringList& Query)
{
    const QString referenced = Funciones::EscXmlFirmaIso(QueryLines(Query));
    return UrlFormEncode(ThroughAnsi(referenced));
}

} // namespace RequestText
