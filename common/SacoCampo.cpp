// The field cutter shared by the units Funciones and Funciones_Xml.
#include "common/Funciones.h"
#include "common/Funciones_Xml.h"
#include "platform/TextRules.h"
#include "platform/Exceptions.h"

namespace Funciones_Xml {

QString saco_campo(const QString& s, int i, QChar del, QChar /*escape*/, bool cortar)
{
    if (i < 1)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i - 1));
    if (s.isEmpty())
        return QString();

    // Separators outside quotes become "|", so that a "|" already in the line cuts too.
    QString marked = s;
    bool insideQuotes = false;
    for (QChar& c : marked) {
        if (c == u'"')
            insideQuotes = !insideQuotes;
        if (c == del && !insideQuotes)
            c = u'|';
    }
    const QStringList pieces = marked.split(u'|');
    if (i > pieces.size())
        return QString();
    QString field = pieces.at(i - 1);
    field.remove(u'"');
    return cortar ? TextRules::Trim(field) : field;
}

} // namespace Funciones_Xml

namespace Funciones {

QString saco_campo(const QString& s, int i, QChar del, QChar escape, bool cortar)
{
    return Funciones_Xml::saco_campo(s, i, del, escape, cortar);
}

} // namespace Funciones
