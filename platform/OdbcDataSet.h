#pragma once
// A dataset that runs its SQL text on an ODBC connection. Subclasses say which
// connection and whether rows are read forward-only (one row held, the next
// fetched on Next) or all at once when the dataset opens.
#include "platform/DataSet.h"
#include "platform/Odbc.h"

#include <QStringList>
#include <memory>

struct TOdbcReadPlan;

class TOdbcDataSet : public TDataSet {
public:
    TOdbcDataSet();
    ~TOdbcDataSet() override;

    // The SQL lines; the text run is every line followed by CR LF.
    QStringList& SQL() { return sql_; }
    const QStringList& SQL() const { return sql_; }
    // Replaces the lines; closes the dataset when the text differs.
    void SetSQL(const QStringList& lines);
    QString SQLText() const;

    // Runs the text as a command; the rows it changed (-1 when the driver does
    // not tell). A result set it may give is discarded.
    int ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    // The field type that an ODBC column gets.
    static TFieldType FieldTypeOf(const Odbc::Column& column);

protected:
    // The open connection to run on; raises EDatabaseError when there is none.
    virtual Odbc::Connection& OdbcHandle() = 0;
    // True: read forward-only; false: every row is fetched when the dataset opens.
    virtual bool ReadsForwardOnly() const = 0;

    void InternalOpen() override;
    void InternalClose() override;
    bool FetchRow(TFieldValue* values) override;
    void SourceExhausted() override;

private:
    bool FieldDefsMatch(const std::vector<Odbc::Column>& columns) const;
    static int SizeOf(const Odbc::Column& column, TFieldType type);

    QStringList sql_;
    std::unique_ptr<Odbc::Statement> statement_;
    std::unique_ptr<TOdbcReadPlan> plan_;
    int rowsAffected_ = -1;
};
