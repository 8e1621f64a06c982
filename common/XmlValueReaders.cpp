// Typed values read out of the text of a named child element.
#include "common/Funciones_Xml.h"

#include "common/LeadingNumber.h"
#include "platform/TextRules.h"

namespace {

// The first child named exactly so, by qualified or local name. When the
// parent has a namespace, only children in that namespace count.
IXMLNode ExactChild(const IXMLNode& nodo, const QString& nombre_nodo)
{
    const QString parentUri = TextRules::UpperAscii(nodo.NamespaceURI());
    for (const IXMLNode& child : nodo.ChildNodes()) {
        if (child.NodeName() != nombre_nodo && child.LocalName() != nombre_nodo)
            continue;
        if (parentUri.isEmpty() || TextRules::UpperAscii(child.NamespaceURI()) == parentUri)
            return child;
    }
    return IXMLNode();
}

// The text of the child named nombre_nodo: the exact name first, the name
// without prefix and case only when no child has the exact name. A found child
// that is not a text element reads as empty, without trying further.
QString ChildText(const IXMLNode& nodo, const QString& nombre_nodo)
{
    if (nodo.IsNull())
        return QString();
    IXMLNode child = ExactChild(nodo, nombre_nodo);
    if (child.IsNull())
        child = IXMLFind_Child_Node(nodo, nombre_nodo);
    return child.Text();
}

} // namespace

QString IXmlValorStr(const IXMLNode& nodo, const QString& nombre_nodo)
{
    return TextRules::Trim(ChildText(nodo, nombre_nodo));
}

int IXmlValorInt(const IXMLNode& nodo, const QString& nombre_nodo)
{
    return LeadingNumber::ToInt(EscXml(ChildText(nodo, nombre_nodo), 0));
}

double IXmlValorReal(const IXMLNode& nodo, const QString& nombre_nodo)
{
    return LeadingNumber::ToReal(EscXml(ChildText(nodo, nombre_nodo), 0));
}

TDateTime IXmlValorDate(const IXMLNode& nodo, const QString& nombre_nodo, const QString& formatDate)
{
    if (nodo.IsNull())
        return 0;
    // Dates take the exact name only, and their text is not trimmed.
    QString text = ExactChild(nodo, nombre_nodo).Text().left(10);
    if (formatDate == QStringLiteral("yyyy-MM-dd") || formatDate == QStringLiteral("yyyy/MM/dd"))
        text = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    return Funciones_Xml::strYYYYMMDDtodate(text);
}
