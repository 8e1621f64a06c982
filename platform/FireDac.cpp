/*
 * Builds ODBC targets and table lists from FireDAC-style connection settings, merges fetch options
 * and fills in-memory tables. A query's fetch options win over its connection's through
 * MergedWith, and ReadsForwardOnly judges the merged result. CopyDataSet opens the table when
 * needed, may rebuild its definitions from the source, copies rows by field name and then tries to
 * return the source to the row it stood on.
 */
#include "platform/FireDac.h"

#include <QRegularExpression>

namespace {
// A value already set is kept; an unset one takes the fallback, which may itself be unset and then
// leaves it unset.
template <typename T>
void Fill(std::optional<T>& value, const std::optional<T>& fallback)
{
    if (!value)
        value = fallback;
}

bool IsAccessDriver(const QString& name)
{
    return name.compare(QLatin1String("MSAcc"), Qt::CaseInsensitive) == 0;
}
} // namespace

// Each option unset here takes the fallback's, so a query with Unidirectional unset on a
// connection whose Unidirectional is true merges to true.
TFDFetchOptions TFDFetchOptions::MergedWith(const TFDFetchOptions& fallback) const
{
    TFDFetchOptions merged = *this;
    Fill(merged.AutoClose, fallback.AutoClose);
    Fill(merged.Unidirectional, fallback.Unidirectional);
    Fill(merged.RowsetSize, fallback.RowsetSize);
    Fill(merged.Mode, fallback.Mode);
    Fill(merged.AutoFetchAll, fallback.AutoFetchAll);
    Fill(merged.CursorKind, fallback.CursorKind);
    Fill(merged.DetailOptimize, fallback.DetailOptimize);
    Fill(merged.RecordCountMode, fallback.RecordCountMode);
    Fill(merged.Items, fallback.Items);
    return merged;
}

OdbcTarget TFDConnection::Target() const
{
    const QString user = params_.Values(QStringLiteral("User_Name"));
    const QString password = params_.Values(QStringLiteral("Password"));
    // Either the driver name or the DriverID can select Access; the target is then the file named
    // by DataBase, and the user and password go unused.
    if (IsAccessDriver(driverName_) || IsAccessDriver(params_.DriverID()))
        return OdbcTarget::FromAccessFile(params_.Values(QStringLiteral("DataBase")));
    // DataSource names the DSN; DataBase stands in when DataSource is empty.
    QString dsn = params_.Values(QStringLiteral("DataSource"));
    if (dsn.isEmpty())
        dsn = params_.Values(QStringLiteral("DataBase"));
    const QString advanced = params_.Values(QStringLiteral("ODBCAdvanced"));
    // With no ODBCAdvanced text the DSN alone is the target; otherwise a connection string is
    // built from the DSN part, when there is one, then ";" and the advanced text, or from the
    // advanced text alone.
    if (advanced.isEmpty() && !dsn.isEmpty())
        return OdbcTarget::FromDataSource(dsn, user, password);
    QString text = dsn.isEmpty() ? QString() : OdbcText::DsnConnection(dsn, user, password);
    if (!advanced.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(";")) + advanced;
    return OdbcTarget::FromString(text);
}

void TFDConnection::GetTableNames(const QString& catalog, const QString& schema, const QString& pattern,
                                  QStringList& list, TFDObjectScopes scopes, TFDTableKinds kinds,
                                  bool fullName)
{
    Q_UNUSED(catalog);
    Q_UNUSED(schema);
    Q_UNUSED(fullName);
    CheckConnected();
    const bool views = (kinds & tkView) != 0;
    // System objects are listed only when the scopes include osSystem.
    QStringList names = Handle().TableNames((scopes & osSystem) != 0, views);
    if (!(kinds & tkTable) && views) {
        // Only views were asked for: drop the tables.
        const QStringList tables = Handle().TableNames(false, false);
        names.removeIf([&](const QString& name) { return tables.contains(name); });
    }
    if (!pattern.isEmpty()) {
        // FireDAC's pattern is SQL LIKE: "%" any run, "_" any one character.
        QString expression;
        // Each character maps on its own, so "Cust_%" becomes "Cust..*"; all other characters are
        // escaped, so a "." in the pattern matches only a dot.
        for (QChar c : pattern)
            expression += c == QLatin1Char('%')   ? QStringLiteral(".*")
                : c == QLatin1Char('_')           ? QStringLiteral(".")
                                                  : QRegularExpression::escape(QString(c));
        // Anchored, so the whole name must match, without regard to case.
        const QRegularExpression like(QRegularExpression::anchoredPattern(expression),
                                      QRegularExpression::CaseInsensitiveOption);
        names.removeIf([&](const QString& name) { return !like.match(name).hasMatch(); });
    }
    // The list is replaced, not appended to.
    list = names;
}

Odbc::Connection& TFDQuery::OdbcHandle()
{
    // Raises when no connection is assigned.
    if (!connection_)
        RaiseError(QStringLiteral("Connection is not defined"));
    return connection_->Handle();
}

bool TFDQuery::ReadsForwardOnly() const
{
    const TFDFetchOptions options =
        connection_ ? fetchOptions_.MergedWith(connection_->FetchOptions()) : fetchOptions_;
    // An unset Unidirectional counts as false.
    return options.Unidirectional.value_or(false) || options.CursorKind == ckForwardOnly;
}

void TFDMemTable::InternalOpen()
{
    // The columns are the field definitions as they stand; there is no source.
}

void TFDMemTable::EmptyDataSet()
{
    // A closed table is left alone.
    if (!Active())
        return;
    First();
    while (!IsEmpty())
        Delete();
}

void TFDMemTable::CopyDataSet(TDataSet& source, TFDCopyDataOptions options)
{
    // With coStructure the table is closed and its definitions rebuilt from the source's fields,
    // each with the field's name, type and size.
    if (options & coStructure) {
        Close();
        FieldDefs().Clear();
        for (int i = 0; i < source.Fields().Count(); ++i) {
            const TField* field = source.Fields()[i];
            FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
        }
    }
    if (!Active())
        Open();
    // Without coAppend the table's existing rows are deleted before the copy.
    if (!(options & coAppend))
        EmptyDataSet();
    // Taken before coRestart moves the source, so it is the row to return to; without coRestart
    // copying starts at the current row.
    const int startRow = source.RecNo();
    if (options & coRestart)
        source.First();
    // Columns are matched by name; those the table lacks are left out.
    std::vector<std::pair<const TField*, TField*>> pairs;
    for (int i = 0; i < source.Fields().Count(); ++i) {
        const TField* from = source.Fields()[i];
        if (TField* to = FindField(from->FieldName()))
            pairs.emplace_back(from, to);
    }
    // Each source row becomes one appended and posted row; the source ends at Eof.
    while (!source.Eof()) {
        Append();
        for (const auto& [from, to] : pairs)
            to->SetValue(from->Value());
        Post();
        source.Next();
    }
    // Back to the row the source stood on, when it can still go there.
    if (!source.IsUniDirectional() && startRow > 0) {
        source.First();
        while (source.RecNo() < startRow && !source.Eof())
            source.Next();
    }
    // The table is left on its first row.
    First();
}
