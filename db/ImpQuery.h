#pragma once
// The query object: one SQL text run as a query or a command over the access
// kind of its connection, with textual ":name" parameters and SQL literals in
// the dialect of the database engine.
#include "db/DBRequest.h"
#include "db/DBobj.h"
#include "db/SqlText.h" // Saco_espacios_de_mas is offered with the query object
#include "platform/DataSet.h"
#include "platform/TDateTime.h"

#include <QString>
#include <QStringList>

#include <memory>

class TADOQuery;
class TSQLQuery;
class TFDQuery;
class TFDMemTable;
class TDataSource;
class TDataSet;
class TField;
class TFields;
class TFieldDefs;
class TXMLDocument;

class TImpQuery {
public:
    // On a DBConn: the dataset of the connection's access kind. A connection of a
    // kind without implementation (BDParadox, BDBDE, BDUnDefined) can never be
    // opened, so a query on it is refused with EDatabaseError rather than made
    // into an object whose every operation would fail later.
    TImpQuery(DBConn* Db, bool UniDirectional);
    // On a bare connection: no engine kind, no remote kind.
    TImpQuery(TADOConnection* Db, bool UniDirectional);
    TImpQuery(TSQLConnection* Db, bool UniDirectional);
    TImpQuery(TFDConnection* Db, bool UniDirectional);
    virtual ~TImpQuery();
    TImpQuery(const TImpQuery&) = delete;
    TImpQuery& operator=(const TImpQuery&) = delete;

    // Properties.
    TFields& GetFields() const;
    QStringList& GetSql();
    // Replaces the SQL lines when their text differs (closing the dataset first);
    // the same text leaves an open dataset open.
    void SetQuery(const QStringList& Value);
    bool GetActive() const;
    // True substitutes the queued parameters into the SQL text and opens; False
    // empties the queue and closes.
    void SetActive(bool Value);
    bool GetEof() const;
    TDataSet* GetDataset() const;
    QStringList& GetParameters() { return FParams; }
    QString Driver() const { return TDriver; }
    void SetDriver(const QString& value) { TDriver = value; }
    TFieldDefs& GetFieldDefs() const;
    bool GetValidarUpdate() const { return FValidarUpdate; }
    void SetValidarUpdate(bool Value) { FValidarUpdate = Value; }

    // Queues "Param=Value" for the next opening; nothing is checked or quoted.
    void ParamByName(const QString& Param, const QString& Value);
    void Next();
    void Last();
    void Close();
    void Disconnect();
    TField* FieldByName(const QString& FieldName) const;
    QString FieldName(const QString& Name) const;
    void GetFieldNames(QStringList& List) const;
    // Runs the SQL text as a command, parameters left as written; the service's
    // answer for the remote kind, empty for the others.
    QString ExecSQL();

    // SQL literals in the dialect of the engine kind (Driver).
    QString fecha_sql(TDateTime f) const;
    QString bool_sql(bool valor) const;
    QString DoubleDef() const;
    QString StrQuoted(const QString& s, bool ReplaceQuote = true, bool btrim = true) const;
    // A YYYYMMDD text as a date, 0 when it is none. Sets the process-wide short
    // date format to "dd/MM/yyyy" on every call.
    TDateTime strYYYYMMDDtodate(const QString& s) const;

    // Version stamps in TABLESUPDATE: whether data read from tabla is current,
    // and writing a stamp (an empty Vigencia is the current time).
    bool Datos_Vigentes(const QString& tabla);
    void Seteo_Vigencia(const QString& tabla, const QString& Vigencia);

    // The next key of a table, reserved by inserting a row that holds only the
    // key; ValorID other than 0 re-creates that key. An error names the table
    // and column when no key could be inserted.
    int ProximoCodigo(const QString& Tabla, int ValorID, const QString& nombre_clave);
    int ProximoCodigoNombre(const QString& Tabla, const QString& campo, int ValorID);
    // Adds a column, or sets one column in every row; false when the statement
    // failed or the field type has no column type or value text.
    bool verificar_campo(const QString& campo, const QString& tabla, TFieldType Tipo_dato, int largo,
                         const QString& Condicion_where);
    bool set_value_for_all(const QString& campo, const QString& tabla, const QString& value,
                           TFieldType Tipo_dato);

    // Number of records of the SQL text (RecordCount), and the rows copied into
    // an in-memory table.
    int GetRecordCount();
    void CopyToMemTable(TFDMemTable& Destination);
    void copio_a_memTable(TFDMemTable& Tabla);

private:
    TDataSet& KindDataSet() const;
    void Sustituyo_parametros();
    QString RemoteRequest(TDBAction action);
    void AfterCommand(const QString& consulta);
    QString Get_TableName(const QString& consulta) const;
    int GetQueryCount();

    bool log = false;
    std::unique_ptr<TADOQuery> consAdo;
    std::unique_ptr<TSQLQuery> ConsSql;
    std::unique_ptr<TSQLQuery> ConsSqlRecordCount;
    std::unique_ptr<TFDQuery> ConsFDc;
    std::unique_ptr<TFDQuery> ConsFDcRecordCount;
    QStringList FParams;
    QString TDriver;
    TDBAccess Tipo = BDUnDefined;
    DBConn* Database = nullptr;
    std::unique_ptr<TXMLDocument> Xml; // parses the remote answers
    std::unique_ptr<TFDMemTable> ConsWeb;
    QStringList WebSql;
    std::unique_ptr<TDataSource> DS;
    bool FUniDirectional = false;
    bool FValidarUpdate = false;
    QString LastUpdate;
};
