#pragma once
// Text work on SQL statements that the query object does before it runs them.
#include "db/SqlOuterLevel.h"

#include <QString>
#include <QStringList>

// s with every run of blanks reduced to one blank.
QString Saco_espacios_de_mas(const QString& s);

namespace SqlText {

// The table that an UPDATE, DELETE or INSERT statement changes, upper-cased;
// empty for any other statement.
QString ChangedTable(const QString& consulta);

// The statement that counts the rows a SELECT text gives: "select count(*) " and
// the text from its first " FROM " on, cut before a trailing ORDER BY, its
// comments left out and its lines joined. A text whose outer level folds or
// limits its rows (DISTINCT or DISTINCTROW, GROUP BY, HAVING, an aggregate
// function in the select list, a row limit, UNION, INTERSECT, EXCEPT) is counted
// as a derived table instead: "select count(*) from (" and the text without its
// final ORDER BY, ") t". Comments are read by the rules of the engine.
QString CountStatement(const QStringList& sql, SqlOuterLevel::Engine engine);
// Whether CountStatement counts the text as a derived table.
bool CountsOverDerivedTable(const QStringList& sql, SqlOuterLevel::Engine engine);

// Puts the queued "name=value" parameters into the ":name" placeholders of the
// lines, in place. A placeholder counts only where the character after it is not
// a letter, digit or "_", so ":ID" is not replaced inside ":IDX".
void SubstituteParameters(const QStringList& parameters, QStringList& sql);

} // namespace SqlText
