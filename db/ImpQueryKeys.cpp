// Next-key allocation and the column helpers. Names and values are joined into
// the SQL text as given; the caller vouches for them.
#include "db/ImpQuery.h"

#include "platform/AdoDb.h"
#include "platform/Classes.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"

#include <limits>

namespace {

// A table whose inserts keep failing (another column refusing NULL, a lost
// connection) must not keep the caller waiting for ever.
constexpr int MaxKeyAttempts = 1000;

QString MaxStatement(const QString& table, const QString& column)
{
    return QStringLiteral("SELECT MAX(") + column + QStringLiteral(") AS MaxCodigo From ") + table;
}

QStringList InsertStatement(const QString& table, const QString& column, qint64 key)
{
    return {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + column + QStringLiteral(") Values ("),
            QString::number(key) + u')'};
}

QStringList DeleteStatement(const QString& table, const QString& column, int key)
{
    return {QStringLiteral("delete from ") + table,
            QStringLiteral("where ") + column + QStringLiteral(" = ") + QString::number(key)};
}

// The candidate after the maximum, refused when no 32-bit key is left above it.
qint64 CheckedKey(qint64 key, const QString& table, const QString& column)
{
    if (key > std::numeric_limits<int>::max())
        throw EDatabaseError(QStringLiteral("No key is left in table %1 above %2 for column %3")
                                 .arg(table, QString::number(std::numeric_limits<int>::max()), column));
    return key;
}

[[noreturn]] void RaiseNoKey(const QString& table, const QString& column, const QString& lastError)
{
    throw EDatabaseError(QStringLiteral("No key could be inserted into table %1, key column %2, after %3 attempts: %4")
                             .arg(table, column, QString::number(MaxKeyAttempts), lastError));
}

QString ColumnType(TFieldType type, int largo, const QString& doubleDef)
{
    switch (type) {
    case ftString:
        return QStringLiteral("varchar(") + QString::number(largo) + u')';
    case ftInteger:
        return QStringLiteral("integer");
    case ftFloat:
        return doubleDef;
    case ftDateTime:
        return QStringLiteral("date");
    default:
        return QString();
    }
}

// Runs the object's command with the stamp step held back, so that a failure of
// the command itself can be told apart from one of the stamp written after it.
class StampHeldBack {
public:
    explicit StampHeldBack(TImpQuery& q) : q_(q), on_(q.GetValidarUpdate()) { q_.SetValidarUpdate(false); }
    ~StampHeldBack() { q_.SetValidarUpdate(on_); }
    StampHeldBack(const StampHeldBack&) = delete;
    StampHeldBack& operator=(const StampHeldBack&) = delete;

private:
    TImpQuery& q_;
    bool on_;
};

} // namespace

int TImpQuery::ProximoCodigo(const QString& Tabla, int ValorID, const QString& nombre_clave)
{
    auto runCommand = [this](const QStringList& sql) {
        SetActive(false);
        GetSql() = sql;
        const QString consulta = Strings::Text(GetSql());
        StampHeldBack held(*this);
        ExecSQL();
        return consulta;
    };

    if (ValorID != 0) {
        // Each command with its own stamp: a delete that went through is stamped
        // even when the insert after it fails.
        for (const QStringList& sql : {DeleteStatement(Tabla, nombre_clave, ValorID),
                                       InsertStatement(Tabla, nombre_clave, ValorID)}) {
            SetActive(false);
            GetSql() = sql;
            ExecSQL();
        }
        SetActive(false);
        GetSql().clear();
        return ValorID;
    }

    SetActive(false);
    GetSql().clear();
    GetSql() << MaxStatement(Tabla, nombre_clave);
    SetActive(true);
    qint64 key = FieldByName(QStringLiteral("MaxCodigo"))->AsLargeInt() + 1;

    QString lastError;
    for (int attempt = 0; attempt < MaxKeyAttempts; ++attempt, ++key) {
        const QStringList insert = InsertStatement(Tabla, nombre_clave, CheckedKey(key, Tabla, nombre_clave));
        QString consulta;
        try {
            consulta = runCommand(insert);
        } catch (const Exception& e) {
            lastError = e.Message();
            continue;
        }
        // The row is in and the key is this call's: a stamp that fails now is
        // reported as it is, not taken for a key in use.
        AfterCommand(consulta);
        return static_cast<int>(key);
    }
    RaiseNoKey(Tabla, nombre_clave, lastError);
}

int TImpQuery::ProximoCodigoNombre(const QString& Tabla, const QString& campo, int ValorID)
{
    // Straight on the dataset of the kind: no parameters, no log, no stamp.
    TOdbcDataSet* data = nullptr;
    if (Tipo == BDSqlConn)
        data = ConsSql.get();
    if (Tipo == BDAdo)
        data = consAdo.get();
    if (Tipo == BDFireDac)
        data = ConsFDc.get();
    if (!data)
        return 0;

    auto setSql = [data](const QStringList& sql) {
        data->Close();
        data->SQL() = sql;
    };

    if (ValorID != 0) {
        setSql(DeleteStatement(Tabla, campo, ValorID));
        data->ExecSQL();
        setSql(InsertStatement(Tabla, campo, ValorID));
        data->ExecSQL();
        setSql({});
        return ValorID;
    }

    QString lastError;
    for (int attempt = 0; attempt < MaxKeyAttempts; ++attempt) {
        // The maximum is read again before every attempt.
        setSql({MaxStatement(Tabla, campo)});
        data->Open();
        const qint64 key = CheckedKey(data->FieldByName(QStringLiteral("MaxCodigo"))->AsLargeInt() + 1, Tabla, campo);
        setSql(InsertStatement(Tabla, campo, key));
        try {
            data->ExecSQL();
            return static_cast<int>(key);
        } catch (const Exception& e) {
            lastError = e.Message();
        }
    }
    RaiseNoKey(Tabla, campo, lastError);
}

bool TImpQuery::verificar_campo(const QString& campo, const QString& tabla, TFieldType Tipo_dato, int largo,
                                const QString& Condicion_where)
{
    Q_UNUSED(Condicion_where);
    const QString type = ColumnType(Tipo_dato, largo, DoubleDef());
    if (type.isEmpty())
        return false;
    SetActive(false);
    GetSql().clear();
    GetSql() << QStringLiteral("alter table ") + tabla + QStringLiteral(" add ") + campo + u' ' + type;
    bool added = true;
    try {
        ExecSQL();
    } catch (const std::exception&) {
        added = false;
    }
    SetActive(false);
    return added;
}

bool TImpQuery::set_value_for_all(const QString& campo, const QString& tabla, const QString& value,
                                  TFieldType Tipo_dato)
{
    QString text;
    if (Tipo_dato == ftString)
        text = StrQuoted(value, true, true);
    if (Tipo_dato == ftInteger || Tipo_dato == ftFloat)
        text = value;
    if (text.isEmpty())
        return false;
    SetActive(false);
    GetSql().clear();
    GetSql() << QStringLiteral("update ") + tabla + QStringLiteral(" set ") + campo + QStringLiteral(" = ") + text;
    bool updated = true;
    try {
        ExecSQL();
    } catch (const std::exception&) {
        updated = false;
    }
    SetActive(false);
    return updated;
}
