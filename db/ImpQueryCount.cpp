// Record counts and copying the rows into an in-memory table.
#include "db/ImpQuery.h"

#include "db/SqlText.h"
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"

namespace {

constexpr TFDCopyDataOptions CopyOptions = coStructure | coRestart | coAppend;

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
    if (Tipo == BDSqlConn)
        counter = ConsSqlRecordCount.get();
    if (Tipo == BDFireDac)
        counter = ConsFDcRecordCount.get();
    if (!counter)
        return 0;
    const QString text = SqlText::CountStatement(GetSql());
    counter->SetActive(false);
    counter->SQL().clear();
    counter->SQL() << text;
    counter->SetActive(true);
    return counter->Fields()[0]->AsInteger();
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
