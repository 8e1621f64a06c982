#pragma once
// FireDAC stand-ins: a connection configured by Params and option groups, a
// query reading from its statement, and an in-memory table.
#include "platform/OdbcConnection.h"
#include "platform/OdbcDataSet.h"

#include <optional>

enum TFDCursorKind { ckAutomatic, ckDefault, ckDynamic, ckStatic, ckForwardOnly };
enum TFDFetchMode { fmManual, fmOnDemand, fmAll, fmExactRecsMax };
enum TFDAutoFetchAll { afAll, afTruncate, afDisable };
enum TFDRecordCountMode { cmVisible, cmFetched, cmTotal };
enum TFDFetchItem { fiBlobs = 1, fiDetails = 2, fiMeta = 4 };
using TFDFetchItems = int; // a set of TFDFetchItem flags

enum TFDObjectScope { osMy = 1, osOther = 2, osSystem = 4 };
using TFDObjectScopes = int;
enum TFDTableKind { tkSynonym = 1, tkTable = 2, tkView = 4, tkTempTable = 8, tkLocalTable = 16 };
using TFDTableKinds = int;

enum TFDCopyDataOption { coStructure = 1, coRestart = 2, coAppend = 4 };
using TFDCopyDataOptions = int;

// Fetch options. A query's options that are not set take the connection's.
struct TFDFetchOptions {
    std::optional<bool> AutoClose;
    std::optional<bool> Unidirectional;
    std::optional<int> RowsetSize;
    std::optional<TFDFetchMode> Mode;
    std::optional<TFDAutoFetchAll> AutoFetchAll;
    std::optional<TFDCursorKind> CursorKind;
    std::optional<bool> DetailOptimize;
    std::optional<TFDRecordCountMode> RecordCountMode;
    std::optional<TFDFetchItems> Items;

    // These options with every unset one taken from fallback.
    TFDFetchOptions MergedWith(const TFDFetchOptions& fallback) const;
};

struct TFDUpdateOptions {
    bool RequestLive = true;
    bool ReadOnly = false;
};

struct TFDResourceOptions {
    bool MacroCreate = true;
    bool MacroExpand = true;
    bool DirectExecute = false;
};

// FireDAC's Params, with the DriverID line reachable by name.
class TFDConnectionDefParams : public TParamList {
public:
    using TParamList::TParamList;
    QString DriverID() const { return Values("DriverID"); }
    void SetDriverID(const QString& value) { SetValues("DriverID", value); }
};

// Params map to ODBC as follows: DriverName (or DriverID) "MSAcc" gives the MDB
// Tools driver on the file in DataBase; otherwise "DSN=<DataSource>;UID=
// <User_Name>;PWD=<Password>", DataSource falling back to DataBase, and an
// ODBCAdvanced value appended as it stands.
class TFDConnection : public TOdbcConnectionBase {
public:
    TFDConnectionDefParams& Params() { return params_; }
    const TFDConnectionDefParams& Params() const { return params_; }
    const QString& DriverName() const { return driverName_; }
    void SetDriverName(const QString& value) { driverName_ = value; }
    TFDFetchOptions& FetchOptions() { return fetchOptions_; }
    const TFDFetchOptions& FetchOptions() const { return fetchOptions_; }
    TFDUpdateOptions& UpdateOptions() { return updateOptions_; }
    TFDResourceOptions& ResourceOptions() { return resourceOptions_; }

    OdbcTarget Target() const override;

    // FireDAC's form: catalog, schema and pattern (empty: all; "%" and "_" are
    // wildcards), the scopes and the kinds of objects. Names come unqualified.
    void GetTableNames(const QString& catalog, const QString& schema, const QString& pattern,
                       QStringList& list, TFDObjectScopes scopes = osMy,
                       TFDTableKinds kinds = tkSynonym | tkTable | tkView, bool fullName = true);
    using TOdbcConnectionBase::GetTableNames;

private:
    TFDConnectionDefParams params_;
    QString driverName_;
    TFDFetchOptions fetchOptions_{true, false, 50, fmOnDemand, afAll, ckAutomatic, true,
                                  cmVisible, fiBlobs | fiDetails | fiMeta};
    TFDUpdateOptions updateOptions_;
    TFDResourceOptions resourceOptions_;
};

// A FireDAC query: forward-only when its fetch options (its own, else the
// connection's) say Unidirectional, else every row is read when it opens.
class TFDQuery : public TOdbcDataSet {
public:
    TFDConnection* Connection() const { return connection_; }
    void SetConnection(TFDConnection* connection) { connection_ = connection; }
    TFDFetchOptions& FetchOptions() { return fetchOptions_; }
    const TFDFetchOptions& FetchOptions() const { return fetchOptions_; }
    bool IndexesActive() const { return indexesActive_; }
    void SetIndexesActive(bool value) { indexesActive_ = value; }

protected:
    Odbc::Connection& OdbcHandle() override;
    bool ReadsForwardOnly() const override;

private:
    TFDConnection* connection_ = nullptr;
    TFDFetchOptions fetchOptions_;
    bool indexesActive_ = true;
};

// Rows held in memory. Define the columns in FieldDefs, then CreateDataSet (or
// Open); Append/Edit and Post change rows. Closing drops the rows.
class TFDMemTable : public TDataSet {
public:
    void CreateDataSet() { Open(); }
    void EmptyDataSet(); // removes every row; the table stays open
    // Copies source's rows (and with coStructure its columns) into this table:
    // coRestart reads source from its first row, coAppend keeps the rows held.
    // The source is put back on the row it stood on when it can still go there.
    void CopyDataSet(TDataSet& source, TFDCopyDataOptions options);

protected:
    void InternalOpen() override;
};
