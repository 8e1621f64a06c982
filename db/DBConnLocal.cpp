// The three local access kinds of DBConn: each sets up its connection object in
// the order its settings are listed, names it and opens it.
#include "db/ConnectionNaming.h"
#include "db/DBobj.h"
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"

namespace {

// The name comes first and is not guarded: a dbName that is not an identifier
// raises. Only the opening itself turns a failure into false.
bool NameAndOpen(TOdbcConnectionBase& connection, const QString& dbName, const QString& alias)
{
    // A name is always set before opening: the caller's dbName, else one built from the alias.
    connection.SetName(dbName.isEmpty() ? ConnectionNaming::DefaultName(alias) : dbName);
    // Any exception from opening, of any type, becomes false, and its message is dropped.
    try {
        connection.SetConnected(true);
        return true;
    } catch (...) {
        return false;
    }
}

QString AdoConnectionString(const TDBParameters& p)
{
    // Each value is quoted where it needs to be, so that none can end early and
    // add keys of its own (an ODBC string in Extended Properties, say).
    using AdoText::Value;
    // Path wins over Alias: when both are set, the file is used and the alias, user and password
    // are left out; when neither is set, the string is empty.
    if (!p.Path.isEmpty())
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + Value(p.Path)
               + QStringLiteral(";Persist Security Info=False");
    if (!p.Alias.isEmpty())
        return QStringLiteral("Provider=MSDASQL.1;Password=") + Value(p.Password)
               + QStringLiteral(";Persist Security Info=True;User ID=") + Value(p.Username)
               + QStringLiteral(";Data Source=") + Value(p.Alias);
    return QString();
}

void SetFireDacOptions(TFDConnection& c)
{
    TFDFetchOptions& fetch = c.FetchOptions();
    fetch.AutoClose = true;
    // The fetch settings ask for a forward-only, one-way cursor that fetches rows on demand, 100
    // at a time.
    fetch.Unidirectional = true;
    fetch.RowsetSize = 100;
    fetch.Mode = fmOnDemand;
    fetch.AutoFetchAll = afAll;
    fetch.CursorKind = ckForwardOnly;
    fetch.DetailOptimize = false;
    fetch.RecordCountMode = cmVisible;
    c.UpdateOptions().RequestLive = false;
    c.UpdateOptions().ReadOnly = false;
    fetch.Items = 0;
    c.ResourceOptions().MacroCreate = false;
    // With macros off, "!" and "&" in SQL text are sent as they stand rather than taken as macro
    // markers.
    c.ResourceOptions().MacroExpand = false;
    // DirectExecute sends commands without a separate prepare step.
    c.ResourceOptions().DirectExecute = true;
}

} // namespace

bool DBConn::ConnectSqlConn(const QString& dbName)
{
    // The object is made on first use and reused later, with its settings applied again on each
    // call.
    if (!SDB)
        SDB = std::make_unique<TSQLConnection>();
    SDB->Params().clear();
    SDB->SetDriverName(QStringLiteral("Odbc"));
    SDB->SetLoginPrompt(false);
    SDB->SetConnectionName(QStringLiteral("OdbcConnection"));
    // Cleared again after the driver and connection name are set, so the list holds exactly the
    // lines below, whatever those setters put into it.
    SDB->Params().clear();
    SDB->Params() << QStringLiteral("DriverName=Odbc") << QStringLiteral("User_Name=") + Usuario
                  << QStringLiteral("Password=") + Password << QStringLiteral("DataBase=") + TSQLConnection::DataSourceDatabase(Alias)
                  << QStringLiteral("IsolationLevel=ReadCommitted") << QStringLiteral("RowSetSize=20");
    return NameAndOpen(*SDB, dbName, Alias);
}

bool DBConn::ConnectAdo(const TDBParameters& Parameters, const QString& dbName)
{
    if (!ADB)
        ADB = std::make_unique<TADOConnection>();
    // Rebuilt from Parameters on every call, so settings from an earlier connection do not carry
    // over.
    ADB->SetConnectionString(AdoConnectionString(Parameters));
    ADB->SetLoginPrompt(false);
    ADB->SetIsolationLevel(ilReadUncommitted);
    ADB->SetMode(cmUnknown);
    ADB->SetKeepConnection(true);
    return NameAndOpen(*ADB, dbName, Alias);
}

bool DBConn::ConnectFireDac(const TDBParameters& Parameters, const QString& dbName)
{
    if (!FDB)
        FDB = std::make_unique<TFDConnection>();
    FDB->SetLoginPrompt(false);
    FDB->Params().clear();
    // The user and password come from the object's own fields, not from Parameters; only the
    // choice of Path comes from Parameters.
    FDB->Params() << QStringLiteral("User_Name=") + Usuario << QStringLiteral("Password=") + Password;
    // A Path selects the file driver with that database file; without one, Alias is opened through
    // ODBC.
    if (!Parameters.Path.isEmpty()) {
        FDB->Params() << QStringLiteral("DataBase=") + Parameters.Path
                      << QStringLiteral("ConnectionDef=Access_Demo");
        FDB->SetDriverName(QStringLiteral("MSAcc"));
    } else {
        FDB->Params() << QStringLiteral("DataSource=") + Alias << QStringLiteral("DriverID=ODBC");
        FDB->SetDriverName(QStringLiteral("ODBC"));
        FDB->Params().SetDriverID(QStringLiteral("ODBC"));
    }
    // The options are set after Params and before the opening in NameAndOpen.
    SetFireDacOptions(*FDB);
    return NameAndOpen(*FDB, dbName, Alias);
}

void DBConn::GetTableNames(QStringList& l)
{
    // Each test ties the kind to its object, so a kind whose object was never made leaves l
    // untouched; l is not cleared here.
    if (tipo == BDFireDac && FDB)
        FDB->GetTableNames(QString(), QString(), QString(), l, osMy, tkSynonym | tkTable | tkView, true);
    if (tipo == BDAdo && ADB)
        ADB->GetTableNames(l, false);
    if (tipo == BDSqlConn && SDB)
        SDB->GetTableNames(l, false);
}

void DBConn::DeConnect()
{
    // Only the object of the current kind is closed; objects of other kinds made earlier stay as
    // they are.
    if (TOdbcConnectionBase* connection = CurrentConnection())
        connection->SetConnected(false);
}

bool DBConn::IsConnected() const
{
    const TOdbcConnectionBase* connection = CurrentConnection();
    return connection && connection->Connected();
}

void DBConn::BeginTransaction()
{
    // Transactions exist only for the ADO kind; for the others BeginTransaction and EndTransaction
    // do nothing.
    if (tipo == BDAdo && ADB)
        ADB->BeginTrans();
}

void DBConn::EndTransaction()
{
    // This always commits; there is no rollback path here.
    if (tipo == BDAdo && ADB)
        ADB->CommitTrans();
}

TOdbcConnectionBase* DBConn::CurrentConnection() const
{
    switch (tipo) {
    case BDSqlConn:
        return SDB.get();
    case BDAdo:
        return ADB.get();
    case BDFireDac:
        return FDB.get();
    // Any other kind gives null, which DeConnect and IsConnected take as no connection.
    default:
        return nullptr;
    }
}
