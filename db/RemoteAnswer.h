#pragma once
// Loading an answer of the remote database service (its Fields and Data) into a
// dataset, so that the rows read like those of any other dataset.
#include "platform/DataSet.h"
#include "platform/XMLDocument.h"

#include <QString>

namespace ImpQuery {

// Parses an answer of the service into Xml (raising EXMLDocError when it is not
// well-formed XML) and gives whether the service did what it was asked: it
// refuses with a non-zero Error at the root of its answer.
bool LoadAnswer(TXMLDocument& Xml, const QString& answer);

// The field type of a type name of the service's answer. The names are compared
// exactly; the date type is called "tDate".
TFieldType Get_FieldTypeD(const QString& s);

// Replaces the columns and rows of table by those of the answer and leaves it
// open on its first row. Xml is left holding the parsed answer. The table is
// closed first, so its earlier rows are gone whatever follows. An answer that is
// not well-formed XML raises EXMLDocError; two columns of one name raise
// EDatabaseError; so does a value for a column the answer does not define. An
// answer whose root holds a non-zero Error is the service's refusal: it raises
// EDatabaseError with the answer's Message. After a text that is not XML, or a
// refusal, the table is closed and keeps its earlier column definitions.
void AddData(TDataSet& table, const QString& answer, TXMLDocument& Xml);
// The same in the query object's order of arguments: answer text first.
void AddData(const QString& S, TDataSet& Data, TXMLDocument& Xml);
// The same with a document of its own.
void AddData(TDataSet& table, const QString& answer);

} // namespace ImpQuery
