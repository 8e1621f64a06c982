#pragma once
// The words of an SQL text that stand at its outer level: outside parentheses,
// quoted texts and names, and comments. Only these say what the statement as a
// whole does; the same words inside a subquery or a literal do not.
#include <QList>
#include <QString>

namespace SqlOuterLevel {

// Where comments begin and end differs between engines; each is read by its own
// rules. All of them take "/* */" and quotes ('', "", `` and []) alike.
enum class Engine {
    // "--" and "#" run to the end of the line, except a "#" that a name follows
    // at once: SQL Server's temporary tables are "#name" and "##name".
    Other,
    // "#" always runs to the end of the line; "--" only when a blank or a
    // control character follows it ("a--1" is arithmetic). What stands in
    // "/*! */" or "/*M! */" is code the server runs, unless a version number
    // of MySQL 5.7 or later, which MariaDB skips, comes first.
    MariaDb,
    // "--" always runs to the end of the line; "#" begins no comment.
    Sqlite,
};

// The rules of the engine a driver names as its database system: MariaDB's
// for "MariaDB" and "MySQL", SQLite's for "SQLite", the others' otherwise.
Engine EngineNamed(const QString& dbmsName);

struct Word {
    qsizetype at = 0;  // index of its first character in the text
    QString upper;     // the word with the letters a to z upper-cased
    bool call = false; // "(" follows it, after blanks at most
};

// The outer-level words of text, in order. A word is a run of letters, digits,
// "_", "$" and (but for MariaDB) "#"; quoted texts and names and comments are
// skipped.
QList<Word> Words(const QString& text, Engine engine);

// Where the inside of each parenthesis at the outer level begins and ends:
// "f(a, (b))" gives the one span of "a, (b)".
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};
QList<Span> Parentheses(const QString& text, Engine engine);

// Where the ";" stand that end the statement: those that only blanks, comments
// and other ";" follow.
QList<qsizetype> FinalSemicolons(const QString& text, Engine engine);

// Whether the text ends inside a comment that runs to the end of its line, so
// that nothing may follow it on that line.
bool EndsInLineComment(const QString& text, Engine engine);

// The text without its comments, as the engine reads it: each comment becomes
// one blank, a line comment running up to its line break, which stays; code in
// "/*! */" stays as written.
QString WithoutComments(const QString& text, Engine engine);

} // namespace SqlOuterLevel
