#pragma once
// ADO stand-ins: a connection configured by an ADO connection string and a query
// that reads through a client-side cursor: every row is fetched when it opens,
// so other statements may run on the same connection while it stays open.
#include "platform/OdbcConnection.h"
#include "platform/OdbcDataSet.h"

enum TIsolationLevel {
    ilUnspecified, ilChaos, ilReadUncommitted, ilBrowse, ilCursorStability, ilReadCommitted,
    ilRepeatableRead, ilSerializable, ilIsolated
};
enum TConnectMode {
    cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite,
    cmShareExclusive, cmShareDenyNone
};
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
enum TCursorLocation { clUseServer, clUseClient };

// ADO connection strings map to ODBC as follows: the ODBC provider ("MSDASQL",
// or no provider) gives "DSN=<Data Source>;UID=<User ID>;PWD=<Password>", or
// its "Extended Properties" when they are given; the Jet provider
// ("Microsoft.Jet.OLEDB.*", "Microsoft.ACE.OLEDB.*") gives the MDB Tools driver
// on the file in "Data Source". Keys compare without regard to case; a value in
// double or single quotes (that quote doubled inside) is taken whole.
namespace AdoText {
// A value for an ADO connection string: in double quotes, inner double quotes
// doubled, when it holds ";" or a quote or starts or ends with a blank, so that
// it is read back as one value, whole; otherwise as it stands.
QString Value(const QString& value);
} // namespace AdoText

class TADOConnection : public TOdbcConnectionBase {
public:
    const QString& ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString& value) { connectionString_ = value; }
    TIsolationLevel IsolationLevel() const { return isolationLevel_; }
    void SetIsolationLevel(TIsolationLevel value) { isolationLevel_ = value; }
    TConnectMode Mode() const { return mode_; }
    void SetMode(TConnectMode value) { mode_ = value; }
    bool KeepConnection() const { return keepConnection_; }
    void SetKeepConnection(bool value) { keepConnection_ = value; }

    OdbcTarget Target() const override;

    int BeginTrans();     // the nesting level, 1
    void CommitTrans();
    void RollbackTrans();

protected:
    void AfterConnect() override;

private:
    QString connectionString_;
    TIsolationLevel isolationLevel_ = ilCursorStability;
    TConnectMode mode_ = cmUnknown;
    bool keepConnection_ = true;
};

// The recordset under an open ADO query: only its end flag is used.
class TADORecordset {
public:
    explicit TADORecordset(const TDataSet* dataSet) : dataSet_(dataSet) {}
    bool Eof() const { return dataSet_->Eof(); }

private:
    const TDataSet* dataSet_;
};

class TADOQuery : public TOdbcDataSet {
public:
    TADOQuery();
    ~TADOQuery() override;

    TADOConnection* Connection() const { return connection_; }
    void SetConnection(TADOConnection* connection) { connection_ = connection; }

    TCursorType CursorType() const { return cursorType_; }
    void SetCursorType(TCursorType value) { cursorType_ = value; }
    TADOLockType LockType() const { return lockType_; }
    void SetLockType(TADOLockType value) { lockType_ = value; }
    TCursorLocation CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(TCursorLocation value) { cursorLocation_ = value; }
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value) { paramCheck_ = value; }
    bool Prepared() const { return prepared_; }
    void SetPrepared(bool value) { prepared_ = value; }

    // The recordset of the open query; nullptr while it is closed.
    const TADORecordset* Recordset() const;

protected:
    Odbc::Connection& OdbcHandle() override;
    bool ReadsForwardOnly() const override { return false; } // a client-side cursor

private:
    TADOConnection* connection_ = nullptr;
    TCursorType cursorType_ = ctOpenForwardOnly;
    TADOLockType lockType_ = ltOptimistic;
    TCursorLocation cursorLocation_ = clUseClient;
    bool paramCheck_ = true;
    bool prepared_ = false;
    std::unique_ptr<TADORecordset> recordset_;
};
