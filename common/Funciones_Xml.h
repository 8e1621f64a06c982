#pragma once
// Delimited fields and typed values read out of XML documents.
#include "platform/TDateTime.h"
#include "platform/XMLDocument.h"

#include <QChar>
#include <QString>

namespace Funciones_Xml {

// Field i (from 1) of s cut at del where del stands outside double quotes; a "|"
// already in s cuts too and double quotes are dropped. escape has no effect.
QString saco_campo(const QString& s, int i, QChar del, QChar escape, bool cortar);

// A YYYYMMDD text as a date; 0 when it is not one.
TDateTime strYYYYMMDDtodate(const QString& s);

} // namespace Funciones_Xml

QString NodeName_sin_NS(const QString& NodeName);
IXMLNode IXMLFind_Child_Node(const IXMLNode& Root, const QString& Nodename);
QString IXmlValorStr(const IXMLNode& nodo, const QString& nombre_nodo);
int IXmlValorInt(const IXMLNode& nodo, const QString& nombre_nodo);
double IXmlValorReal(const IXMLNode& nodo, const QString& nombre_nodo);
TDateTime IXmlValorDate(const IXMLNode& nodo, const QString& nombre_nodo, const QString& formatDate);
QString EscXml(const QString& source, int largo);
