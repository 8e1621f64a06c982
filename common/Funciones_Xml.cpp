// Names of XML nodes, the child lookup without regard to case and the
// YYYYMMDD date reader.
#include "common/Funciones_Xml.h"

#include "platform/TextRules.h"

namespace Funciones_Xml {

TDateTime strYYYYMMDDtodate(const QString& s)
{
    // The eight digits are year, month and day whatever the locale writes
    // first, so a request date reads the same on every machine.
    if (s.size() < 8)
        return 0;
    int fields[3] = {};
    const int widths[3] = {4, 2, 2};
    qsizetype pos = 0;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < widths[p]; ++i, ++pos) {
            const QChar c = s.at(pos);
            if (c < u'0' || c > u'9')
                return 0;
            fields[p] = fields[p] * 10 + (c.unicode() - '0');
        }
    }
    TDateTime value = 0;
    return TryEncodeDate(fields[0], fields[1], fields[2], value) ? value : 0;
}

} // namespace Funciones_Xml

QString NodeName_sin_NS(const QString& NodeName)
{
    if (!NodeName.contains(u':'))
        return NodeName;
    return Funciones_Xml::saco_campo(NodeName, 2, u':', QChar(), false);
}

IXMLNode IXMLFind_Child_Node(const IXMLNode& Root, const QString& Nodename)
{
    if (Root.IsNull())
        return IXMLNode();
    const QString wanted = TextRules::UpperAscii(Nodename);
    IXMLNode found;
    // Every child is visited: the last one that matches wins.
    for (const IXMLNode& child : Root.ChildNodes()) {
        if (TextRules::UpperAscii(NodeName_sin_NS(child.NodeName())) == wanted)
            found = child;
    }
    return found;
}
