#include "db/DBobj.h"

#include "db/DBRequest.h"
#include "db/EngineKind.h"
#include "db/OdbcDataSources.h"
#include "db/RemoteAnswer.h"
#include "platform/AdoDb.h"
#include "platform/Classes.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "platform/XMLDocument.h"

TDBParameters DBParameters;

namespace {

// Any plain http address of the service will do; callers set Host before Connect
// to reach another one.
const char DefaultServiceEndpoint[] = "http://ws.velmora.com/ws/wsdata.exe";

// Closing may roll back an open transaction, which can fail; a destructor must
// not throw, and the object goes either way.
void CloseQuietly(TOdbcConnectionBase& connection) noexcept
{
    try {
        connection.SetConnected(false);
    } catch (...) {
    }
}

} // namespace

DBConn::DBConn()
{
    Request = std::make_unique<TDBRequest>();
    tipo = BDFireDac;
    Host = QString::fromLatin1(DefaultServiceEndpoint);
    Xml = std::make_unique<TXMLDocument>();
}

DBConn::~DBConn()
{
    if (SDB)
        CloseQuietly(*SDB);
    SDB.reset();
    if (FDB)
        CloseQuietly(*FDB);
    FDB.reset();
    if (ADB)
        CloseQuietly(*ADB);
    ADB.reset();
    Xml.reset();
    Request.reset();
}

bool DBConn::Connect(const TDBParameters& Parameters, const QString& dbName)
{
    tipo = Parameters.Tipo;
    TipoMotor = Driver_ODBC(Parameters.Alias);
    if (Parameters.Tipo == BDParadox)
        TipoMotor = QStringLiteral("PARADOX");
    Alias = Parameters.Alias;
    Usuario = Parameters.Username;
    Password = Parameters.Password;
    UniDirectional = Parameters.UniDirectional;

    switch (tipo) {
    case BDSqlConn:
        return ConnectSqlConn(dbName);
    case BDAdo:
        return ConnectAdo(Parameters, dbName);
    case BDFireDac:
        return ConnectFireDac(Parameters, dbName);
    case BdWebData:
        return ConnectWebData();
    case BDParadox:
    case BDBDE:
    case BDUnDefined:
        break;
    }
    return false;
}

// The remote sign-in is not guarded: transport and parser errors reach the caller.
bool DBConn::ConnectWebData()
{
    Request->UserName = Usuario;
    Request->Alias = Alias;
    Request->Password = Password;
    Request->Host = Host;

    std::unique_ptr<TMemoryStream> Ms;
    Request->CreateRequest(DbConnect, Ms);
    const QString answer = Request->Execute(*Ms);

    return ImpQuery::LoadAnswer(*Xml, answer);
}

QString DBConn::Driver_ODBC(const QString& ODBC) const
{
    return EngineKind::FromDriverDescription(OdbcDataSources::DriverDescription(ODBC));
}
