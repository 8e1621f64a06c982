/*
 * Implements the query object over four datasets: ADO, dbExpress and FireDAC queries, or an
 * in-memory table filled from the remote service. The constructor fixes Tipo and builds only that
 * kind's dataset, plus a second counting query for dbExpress and FireDAC; every later call
 * branches on Tipo or goes through KindDataSet. Parameters queued by ParamByName reach the SQL
 * text only when SetActive(true) opens, and SetQuery closes the dataset before it replaces
 * differing text.
 */
#include "db/ImpQuery.h"

#include "db/RemoteAnswer.h"
#include "db/SqlText.h"
#include "platform/AdoDb.h"
#include "platform/Classes.h"
#include "platform/DataSet.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "platform/XMLDocument.h"

namespace {

// Parameter checking is off because parameters are put into the text by Sustituyo_parametros, not
// bound by ADO.
std::unique_ptr<TADOQuery> NewAdoQuery(TADOConnection* connection)
{
    auto query = std::make_unique<TADOQuery>();
    query->SetConnection(connection);
    query->SetLockType(ltReadOnly);
    query->SetCursorType(ctOpenForwardOnly);
    query->SetCursorLocation(clUseClient);
    query->SetParamCheck(false);
    query->DisableControls();
    return query;
}

std::unique_ptr<TSQLQuery> NewSqlQuery(TSQLConnection* connection)
{
    auto query = std::make_unique<TSQLQuery>();
    query->SetSQLConnection(connection);
    return query;
}

std::unique_ptr<TFDQuery> NewFDQuery(TFDConnection* connection)
{
    auto query = std::make_unique<TFDQuery>();
    query->SetConnection(connection);
    return query;
}

} // namespace

// Tipo keeps its BDUnDefined default unless one branch matches, which is what makes the check
// below refuse the kinds without a query implementation. TDriver is copied from the connection's
// engine kind and drives FieldName and the SQL literals.
TImpQuery::TImpQuery(DBConn* Db, bool UniDirectional)
    : Database(Db), FUniDirectional(UniDirectional)
{
    Xml = std::make_unique<TXMLDocument>();
    if (Db->tipo == BDAdo) {
        consAdo = NewAdoQuery(Db->ADODB());
        Tipo = BDAdo;
    }
    if (Db->tipo == BDSqlConn) {
        ConsSql = NewSqlQuery(Db->SQLDB());
        ConsSqlRecordCount = NewSqlQuery(Db->SQLDB());
        Tipo = BDSqlConn;
    }
    if (Db->tipo == BDFireDac) {
        ConsFDc = NewFDQuery(Db->FDCDB());
        // On a DBConn the FireDAC cursor is forward-only, whereas the bare-connection constructor
        // uses ckAutomatic.
        ConsFDc->FetchOptions().CursorKind = ckForwardOnly;
        ConsFDcRecordCount = NewFDQuery(Db->FDCDB());
        Tipo = BDFireDac;
    }
    if (Db->tipo == BdWebData) {
        ConsWeb = std::make_unique<TFDMemTable>();
        DS = std::make_unique<TDataSource>();
        DS->SetDataSet(ConsWeb.get());
        Tipo = BdWebData;
    }
    if (Tipo == BDUnDefined)
        throw EDatabaseError(QStringLiteral("The connection's access kind has no query implementation"));
    TDriver = Db->TipoMotor;
}

// The bare-connection constructors leave Database null and TDriver empty, so the dialect helpers
// get an empty engine kind and FieldName never shortens names.
TImpQuery::TImpQuery(TADOConnection* Db, bool UniDirectional)
    : Tipo(BDAdo), FUniDirectional(UniDirectional)
{
    consAdo = NewAdoQuery(Db);
}

TImpQuery::TImpQuery(TSQLConnection* Db, bool UniDirectional)
    : Tipo(BDSqlConn), FUniDirectional(UniDirectional)
{
    ConsSql = NewSqlQuery(Db);
    ConsSqlRecordCount = NewSqlQuery(Db);
}

TImpQuery::TImpQuery(TFDConnection* Db, bool UniDirectional)
    : Tipo(BDFireDac), FUniDirectional(UniDirectional)
{
    ConsFDc = NewFDQuery(Db);
    ConsFDc->FetchOptions().CursorKind = ckAutomatic;
    // Unidirectional follows the caller's flag; AutoClose and inactive indexes apply only here.
    ConsFDc->FetchOptions().Unidirectional = UniDirectional;
    ConsFDc->FetchOptions().AutoClose = true;
    ConsFDc->SetIndexesActive(false);
    ConsFDcRecordCount = NewFDQuery(Db);
    ConsFDcRecordCount->FetchOptions().CursorKind = ckAutomatic;
}

TImpQuery::~TImpQuery() = default;

// Every operation on a dataset goes to the one made for the access kind; the
// kinds are tested in this order.
TDataSet& TImpQuery::KindDataSet() const
{
    if (Tipo == BDSqlConn)
        return *ConsSql;
    if (Tipo == BDAdo)
        return *consAdo;
    if (Tipo == BDFireDac)
        return *ConsFDc;
    // The constructors leave Tipo at one of the four implemented kinds, so the remaining case is
    // the remote table.
    return *ConsWeb;
}

TFields& TImpQuery::GetFields() const
{
    return KindDataSet().Fields();
}

TFieldDefs& TImpQuery::GetFieldDefs() const
{
    return KindDataSet().FieldDefs();
}

TDataSet* TImpQuery::GetDataset() const
{
    return &KindDataSet();
}

QStringList& TImpQuery::GetSql()
{
    if (Tipo == BDSqlConn)
        return ConsSql->SQL();
    if (Tipo == BDAdo)
        return consAdo->SQL();
    if (Tipo == BDFireDac)
        return ConsFDc->SQL();
    return WebSql;
}

void TImpQuery::SetQuery(const QStringList& Value)
{
    // The lines are compared as one joined text, so equal text leaves an open dataset and its
    // position as they are.
    if (Strings::Text(GetSql()) == Strings::Text(Value))
        return;
    Disconnect();
    GetSql() = Value;
}

bool TImpQuery::GetActive() const
{
    return KindDataSet().Active();
}

void TImpQuery::SetActive(bool Value)
{
    // Opening applies the queued parameters to the query's own SQL lines first; closing empties
    // the queue, so parameters queued before a close are lost.
    if (Value)
        Sustituyo_parametros();
    else
        FParams.clear();

    if (Tipo == BDSqlConn)
        ConsSql->SetActive(Value);
    if (Tipo == BDAdo) {
        // The ADO query is prepared before every opening.
        if (Value)
            consAdo->SetPrepared(true);
        consAdo->SetActive(Value);
    }
    if (Tipo == BDFireDac)
        ConsFDc->SetActive(Value);
    if (Tipo == BdWebData) {
        // Every opening asks the service again. Closing closes the table as well,
        // so that Active reads False afterwards as it does for the other kinds.
        if (Value)
            ImpQuery::AddData(RemoteRequest(DbActive), *ConsWeb, *Xml);
        else
            ConsWeb->Close();
    }
}

bool TImpQuery::GetEof() const
{
    // A forward-only ADO query answers from its recordset's end flag. A closed
    // one has no recordset and answers like every other kind, from the dataset.
    if (Tipo == BDAdo && FUniDirectional && consAdo->Recordset())
        return consAdo->Recordset()->Eof();
    return KindDataSet().Eof();
}

void TImpQuery::ParamByName(const QString& Param, const QString& Value)
{
    // For example, ParamByName("id", "5") queues "id=5".
    FParams.append(Param + u'=' + Value);
}

void TImpQuery::Sustituyo_parametros()
{
    if (FParams.isEmpty())
        return;
    SqlText::SubstituteParameters(FParams, GetSql());
}

void TImpQuery::Next()
{
    KindDataSet().Next();
}

void TImpQuery::Last()
{
    if (Tipo == BDSqlConn)
        ConsSql->Last();
    if (Tipo == BDAdo) {
        if (log)
            add_log(consAdo->SQL());
        consAdo->Last();
    }
    if (Tipo == BDFireDac) {
        if (log)
            add_log(ConsFDc->SQL());
        ConsFDc->Last();
    }
    // The remote rows are held in memory, so the last one is there to go to, as
    // a caller of Last expects.
    if (Tipo == BdWebData)
        ConsWeb->Last();
}

void TImpQuery::Close()
{
    KindDataSet().Close();
}

void TImpQuery::Disconnect()
{
    // Disconnect only closes the dataset; the connection stays open.
    Close();
}

QString TImpQuery::FieldName(const QString& Name) const
{
    // Under the DBF engine kind names are cut to 10 characters, so "DESCRIPCION_LARGA" is looked
    // up as "DESCRIPCIO".
    return TDriver == u"DBF" ? Name.left(10) : Name;
}

TField* TImpQuery::FieldByName(const QString& FieldName) const
{
    return KindDataSet().FieldByName(this->FieldName(FieldName));
}

void TImpQuery::GetFieldNames(QStringList& List) const
{
    KindDataSet().GetFieldNames(List);
}
