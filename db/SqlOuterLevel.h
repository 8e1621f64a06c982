#pragma once
// The words of an SQL text that stand at its outer level: outside parentheses,
// quoted texts and names, and comments. Only these say what the statement as a
// whole does; the same words inside a subquery or a literal do not.
#include <QList>
#include <QString>

namespace SqlOuterLevel {

struct Word {
    qsizetype at = 0;  // index of its first character in the text
    QString upper;     // the word with the letters a to z upper-cased
};

// The outer-level words of text, in order. A word is a run of letters, digits,
// "_", "$" and "#"; texts in '', "", `` or [] and comments (-- or a "#" that no
// letter, digit, "_", "$" or "#" follows, to the end of the line; /* */) are
// skipped.
QList<Word> Words(const QString& text);

// Where the ";" stand that end the statement: those that only blanks, comments
// and other ";" follow.
QList<qsizetype> FinalSemicolons(const QString& text);

// Whether the text ends inside a comment that runs to the end of its line, so
// that nothing may follow it on that line.
bool EndsInLineComment(const QString& text);

} // namespace SqlOuterLevel
