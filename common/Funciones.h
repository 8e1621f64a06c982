#pragma once
// Configuration lookup, the Windows directory, character references and the
// application log globals.
#include <QChar>
#include <QString>
#include <QStringList>

namespace Funciones {

// The same field cutter as Funciones_Xml::saco_campo.
QString saco_campo(const QString& s, int i, QChar del, QChar escape, bool cortar);

// The value of key clave in section grupo: registry first, then the INI file.
QString get_ini(const QString& Programa, const QString& grupo, const QString& clave);
QString windir();

// "$" and U+00A0..U+00FF (but U+00AD) as decimal character references.
QString EscXmlFirmaIso(const QString& source);

extern bool tiene_log;
extern QStringList* log_de_la_aplicacion;

} // namespace Funciones
