#pragma once
// The text of a remote request: the seven-line document and the encoding that
// keeps any query text from breaking it.
#include "db/DBRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace RequestText {

// "CONNECT", "ACTIVE" or "EXECSQL"; empty for any other value.
QString ActionWord(TDBAction Operacion);

// The lines' text, each line followed by CR LF, cut at its first NUL.
QString QueryLines(const QStringList& Query);

// Written in the ANSI code page and read back: what the code page lacks becomes a
// similar character or "?".
QString ThroughAnsi(const QString& text);

// URL form encoding per UTF-16 code unit: letters, digits and ! $ ' ( ) * - . @ _
// stay, the blank becomes "+", other ASCII becomes %XX, the rest the %XX of its
// UTF-8 bytes.
QString UrlFormEncode(const QString& text);

// The query as the Query element carries it: the lines, their "$" and Latin-1
// characters as character references, through the ANSI code page, form-encoded.
QString EncodedQuery(const QStringList& Query);

// The document's bytes: seven lines, CR LF after each, in the ANSI code page.
// Alias, user and password go in as they are.
QByteArray Document(const QString& Alias, const QString& UserName, const QString& Password,
                    TDBAction Operacion, const QString& encodedQuery);

} // namespace RequestText
