#pragma once
// dbExpress stand-ins: a connection configured by its Params lines and a query
// that reads forward-only from its statement.
#include "platform/OdbcConnection.h"
#include "platform/OdbcDataSet.h"

// Params map to ODBC as "DSN=<DataBase>;UID=<User_Name>;PWD=<Password>"; a
// DataBase value that is itself an ODBC connection string (it holds "=") is used
// as it stands, with UID and PWD added when it names none.
class TSQLConnection : public TOdbcConnectionBase {
public:
    TParamList& Params() { return params_; }
    const TParamList& Params() const { return params_; }
    const QString& DriverName() const { return driverName_; }
    void SetDriverName(const QString& value) { driverName_ = value; }
    const QString& ConnectionName() const { return connectionName_; }
    void SetConnectionName(const QString& value) { connectionName_ = value; }

    OdbcTarget Target() const override;

    // The DataBase value that names the data source dsn and nothing else: dsn
    // itself, or, when dsn holds "=" and would be taken for a connection
    // string, "DSN=" and dsn as an ODBC value.
    static QString DataSourceDatabase(const QString& dsn);

protected:
    void AfterConnect() override;

private:
    TParamList params_;
    QString driverName_;
    QString connectionName_;
};

class TSQLQuery : public TOdbcDataSet {
public:
    TSQLConnection* SQLConnection() const { return connection_; }
    void SetSQLConnection(TSQLConnection* connection) { connection_ = connection; }
    // dbExpress runs a command prepared or directly; both end the same here.
    int ExecSQL(bool execDirect = false) { Q_UNUSED(execDirect); return TOdbcDataSet::ExecSQL(); }

protected:
    Odbc::Connection& OdbcHandle() override;
    bool ReadsForwardOnly() const override { return true; }

private:
    TSQLConnection* connection_ = nullptr;
};
