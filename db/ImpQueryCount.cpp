// Record counts and copying the rows into an in-memory table.
#include "db/ImpQuery.h"

#include "db/SqlText.h"
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"

namespace {

constexpr TFDCopyDataOptions CopyOptions = coStructure | coRestart | coAppend;

void Reopen(TOdbcDataSet& counter, const QStringList& sql)
{
    counter.SetActive(false);
    counter.SQL() = sql;
    counter.SetActive(true);
}

// The number in the first field of the first row that a count text gives.
int CountOf(TOdbcDataSet& counter, const QString& text)
{
    Reopen(counter, QStringList{text});
    return counter.Fields()[0]->AsInteger();
}

// The engine behind the count's connection reads the comments of the text. A
// connection that is not open fails the count with its own error.
SqlOuterLevel::Engine EngineOf(TOdbcConnectionBase* connection)
{
    if (!connection || !connection->Connected())
        return SqlOuterLevel::Engine::Other;
    try {
        return SqlOuterLevel::EngineNamed(connection->Handle().DbmsName());
    } catch (const EDatabaseError&) {
        return SqlOuterLevel::Engine::Other;
    }
}

// The rows the query itself gives, read to the end (which also frees the
// connection of its result).
int RowsOf(TOdbcDataSet& counter, const QStringList& sql)
{
    Reopen(counter, sql);
    int rows = 0;
    for (; !counter.Eof(); counter.Next())
        ++rows;
    return rows;
}

} // namespace

int TImpQuery::GetRecordCount()
{
    int count = 0;
    if (Tipo == BDSqlConn)
        count = GetQueryCount();
    if (Tipo == BDAdo)
        count = consAdo->RecordCount();
    if (Tipo == BDFireDac)
        count = GetQueryCount();
    if (Tipo == BdWebData)
        count = ConsWeb->RecordCount();
    return count;
}

// dbExpress and FireDAC read forward only, so the rows are counted by the engine
// on a second dataset and the main one keeps its state and position.
int TImpQuery::GetQueryCount()
{
    TOdbcDataSet* counter = nullptr;
    TOdbcConnectionBase* connection = nullptr;
    if (Tipo == BDSqlConn) {
        counter = ConsSqlRecordCount.get();
        connection = ConsSqlRecordCount->SQLConnection();
    }
    if (Tipo == BDFireDac) {
        counter = ConsFDcRecordCount.get();
        connection = ConsFDcRecordCount->Connection();
    }
    if (!counter)
        return 0;
    const QStringList& sql = GetSql();
    const SqlOuterLevel::Engine engine = EngineOf(connection);
    const QString text = SqlText::CountStatement(sql, engine);
    if (!SqlText::CountsOverDerivedTable(sql, engine))
        return CountOf(*counter, text);
    try {
        return CountOf(*counter, text);
    } catch (const EDatabaseError&) {
        // Some engines refuse a derived table whose columns repeat a name
        // (MariaDB) or have none (SQL Server): the query's own rows are counted
        // then. A query that fails by itself raises its own error here. The
        // failed count changed no data, and MariaDB keeps an open transaction
        // as it was.
        return RowsOf(*counter, sql);
    }
}

void TImpQuery::CopyToMemTable(TFDMemTable& Destination)
{
    if (Tipo != BDFireDac)
        return;
    Destination.CopyDataSet(*ConsFDc, CopyOptions);
    Destination.SetActive(true);
}

void TImpQuery::copio_a_memTable(TFDMemTable& Tabla)
{
    Tabla.CopyDataSet(*GetDataset(), CopyOptions);
    Tabla.SetActive(true);
}
