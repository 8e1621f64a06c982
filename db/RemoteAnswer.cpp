#include "db/RemoteAnswer.h"

#include "common/Funciones_Xml.h"

namespace ImpQuery {

namespace {

// The answer's dates are eight digits, year first.
const QString DateFormat = QStringLiteral("yyyyMMdd");

void DefineColumns(TDataSet& table, const IXMLNode& fields)
{
    const QList<IXMLNode> columns = fields.ChildNodes();
    for (const IXMLNode& column : columns) {
        TFieldDef* def = table.FieldDefs().AddFieldDef();
        def->SetName(IXmlValorStr(column, QStringLiteral("FieldName")));
        def->SetDataType(Get_FieldTypeD(IXmlValorStr(column, QStringLiteral("FieldType"))));
        def->SetSize(IXmlValorInt(column, QStringLiteral("FieldSize")));
    }
}

// Reads FieldValue of the value node with the reader of the field's type; a field
// of any other type keeps no value.
void SetValue(TField& field, const IXMLNode& value)
{
    const QString name = QStringLiteral("FieldValue");
    switch (field.DataType()) {
    case ftString:
        field.SetAsString(IXmlValorStr(value, name));
        break;
    case ftInteger:
        field.SetAsInteger(IXmlValorInt(value, name));
        break;
    case ftFloat:
    case ftCurrency:
        field.SetAsFloat(IXmlValorReal(value, name));
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        field.SetAsDateTime(IXmlValorDate(value, name, DateFormat));
        break;
    default:
        break;
    }
}

// The service refuses a query as it refuses a sign-in (see LoadAnswer). Its
// Message says why; without one, the answer itself is the best account there
// is, cut to a length a message box can show.
[[noreturn]] void RaiseRefusal(const IXMLNode& root, const QString& answer)
{
    QString message = IXmlValorStr(root, QStringLiteral("Message"));
    if (message.isEmpty()) {
        constexpr qsizetype Longest = 200;
        message = answer.simplified();
        if (message.size() > Longest)
            message = message.left(Longest) + QStringLiteral("...");
    }
    throw EDatabaseError(message);
}

void LoadRecord(TDataSet& table, const IXMLNode& record)
{
    table.Append();
    try {
        for (const IXMLNode& value : record.ChildNodes())
            SetValue(*table.FieldByName(IXmlValorStr(value, QStringLiteral("FieldName"))), value);
    } catch (...) {
        // A half-filled row must not be posted by the next move of the table.
        table.Cancel();
        throw;
    }
    table.Post();
}

} // namespace

bool LoadAnswer(TXMLDocument& Xml, const QString& answer)
{
    Xml.SetActive(false);
    Xml.XML().clear();
    Xml.XML().append(answer);
    Xml.SetActive(true);
    return IXmlValorInt(Xml.DocumentElement(), QStringLiteral("Error")) == 0;
}

TFieldType Get_FieldTypeD(const QString& s)
{
    static const struct {
        const char* name;
        TFieldType type;
    } names[] = {
        {"ftString", ftString},
        {"ftSmallint", ftInteger},
        {"ftInteger", ftInteger},
        {"ftWord", ftInteger},
        {"ftFloat", ftFloat},
        {"ftCurrency", ftCurrency},
        {"tDate", ftDate},
        {"ftTime", ftTime},
        {"ftDateTime", ftDateTime},
        // Not a name the service is known to send, but it can only mean a date
        // column, whose values would otherwise be lost.
        {"ftDate", ftDate},
    };
    for (const auto& entry : names)
        if (s == QLatin1String(entry.name))
            return entry.type;
    // A column of an unknown type is kept, but receives no values.
    return ftUnknown;
}

void AddData(TDataSet& table, const QString& answer, TXMLDocument& Xml)
{
    // The earlier rows go first, whatever the answer: after a text that is not
    // XML or a refusal, nothing of them may pass for the new query's rows.
    table.SetActive(false);
    const bool accepted = LoadAnswer(Xml, answer);
    const IXMLNode root = Xml.DocumentElement();
    if (!accepted)
        RaiseRefusal(root, answer);
    table.FieldDefs().Clear();
    if (const IXMLNode fields = IXMLFind_Child_Node(root, QStringLiteral("Fields")))
        DefineColumns(table, fields);
    table.SetActive(true);
    if (const IXMLNode records = IXMLFind_Child_Node(root, QStringLiteral("Data")))
        for (const IXMLNode& record : records.ChildNodes())
            LoadRecord(table, record);
    table.First();
}

void AddData(const QString& S, TDataSet& Data, TXMLDocument& Xml)
{
    AddData(Data, S, Xml);
}

void AddData(TDataSet& table, const QString& answer)
{
    TXMLDocument Xml;
    AddData(table, answer, Xml);
}

} // namespace ImpQuery
