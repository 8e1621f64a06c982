#pragma once
// One database connection over the chosen access kind, the parameters it is
// opened with, and the in-memory SQL log.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TADOConnection;
class TOdbcConnectionBase;
class TSQLConnection;
class TFDConnection;
class TXMLDocument;
class TDBRequest;

// How a connection reaches its database. Kinds 3 to 5 have no implementation.
enum TDBAccess : std::uint8_t {
    BDAdo = 0,
    BDSqlConn = 1,
    BDFireDac = 2,
    BDParadox = 3,
    BDBDE = 4,
    BDUnDefined = 5,
    BdWebData = 6,
};

struct TDBParameters {
    QString Alias;    // data source name, or the service's alias for BdWebData
    QString Username;
    QString Password;
    TDBAccess Tipo = BDAdo;
    QString Server;   // kept for callers; nothing reads it
    QString Path;     // a database file opened instead of the data source (ADO, FireDAC)
    bool UniDirectional = false;
};

// The parameters the program fills before it connects.
extern TDBParameters DBParameters;

// The SQL log: pairs of a time line and one statement's text, at most 502 items.
extern QStringList LogsQuerys;
void add_log(const QStringList& sql);

class DBConn {
public:
    DBConn(); // no connection object yet; kind BDFireDac; the default service endpoint
    virtual ~DBConn();
    DBConn(const DBConn&) = delete;
    DBConn& operator=(const DBConn&) = delete;

    // Stores the parameters, works out the engine kind and opens the connection of
    // Parameters.Tipo. A non-empty dbName names the connection object (and must
    // then be an identifier). False when the opening failed or the service
    // refused the sign-in; errors outside the opening itself are raised.
    bool Connect(const TDBParameters& Parameters, const QString& dbName);

    void GetTableNames(QStringList& l);
    void DeConnect();
    bool IsConnected() const;
    void BeginTransaction();
    void EndTransaction();
    TSQLConnection* SqlDatabase() const { return SDB.get(); }

    TADOConnection* ADODB() const { return ADB.get(); }
    TSQLConnection* SQLDB() const { return SDB.get(); }
    TFDConnection* FDCDB() const { return FDB.get(); }
    QString _usuario() const { return Usuario; }

    QString Usuario;
    QString Password;
    QString Alias;
    QString TipoMotor; // engine kind of the last Connect: "ACCESS", "MYSQL", ... or empty
    int version = 0;
    TDBAccess tipo = BDFireDac;
    bool UniDirectional = false;
    QString Host; // URL of the remote database service
    std::unique_ptr<TDBRequest> Request;

private:
    bool ConnectSqlConn(const QString& dbName);
    bool ConnectAdo(const TDBParameters& Parameters, const QString& dbName);
    bool ConnectFireDac(const TDBParameters& Parameters, const QString& dbName);
    bool ConnectWebData();
    TOdbcConnectionBase* CurrentConnection() const; // of tipo; none for the other kinds

    // No WOW64 here: the data source registrations have a single place.
    bool SO64Bits() const { return false; }
    QString Driver_ODBC(const QString& ODBC) const;

    std::unique_ptr<TSQLConnection> SDB;
    std::unique_ptr<TFDConnection> FDB;
    std::unique_ptr<TADOConnection> ADB;
    std::unique_ptr<TXMLDocument> Xml; // parses the answer to the remote sign-in
};
