// Version stamps per table in TABLESUPDATE: every statement runs on the query
// object itself, so the stamps work on every access kind and leave the object
// holding their last statement.
#include "db/ImpQuery.h"

#include "platform/TextRules.h"
#include "db/SqlText.h"

#include <QDateTime>

namespace {

const QString StampTable = QStringLiteral("TABLESUPDATE");

// Local time to the millisecond, digits only, so that the locale cannot change
// it and two stamps order as text the way they order in time.
QString CurrentStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

} // namespace

bool TImpQuery::Datos_Vigentes(const QString& tabla)
{
    if (!FValidarUpdate)
        return true;
    if (tabla.isEmpty())
        return false;

    SetActive(false);
    GetSql().clear();
    GetSql() << QStringLiteral("select vigencia from TABLESUPDATE")
             << QStringLiteral("where tabla=") + StrQuoted(tabla, true, true);
    bool opened = true;
    try {
        SetActive(true);
    } catch (const std::exception&) {
        opened = false;
    }

    QString Vigencia;
    if (!opened) {
        // Taken as a database without the stamp table; whatever the reason, the
        // data counts as changed.
        for (const QString& statement :
             {QStringLiteral("create table TABLESUPDATE (tabla varchar(100), vigencia varchar(20))"),
              QStringLiteral("create unique index TABLESUPDATEpx on TABLESUPDATE (tabla)")}) {
            SetActive(false);
            GetSql().clear();
            GetSql() << statement;
            try {
                ExecSQL();
            } catch (const std::exception&) {
            }
        }
        Vigencia = CurrentStamp();
    } else if (GetEof()) {
        Vigencia = CurrentStamp();
        Seteo_Vigencia(tabla, Vigencia);
    } else {
        Vigencia = FieldByName(QStringLiteral("vigencia"))->AsString();
    }

    // QString orders by UTF-16 code unit, the shorter of two prefixes first.
    const bool vigente = Vigencia <= LastUpdate;
    if (!vigente)
        LastUpdate = Vigencia;
    return vigente;
}

void TImpQuery::Seteo_Vigencia(const QString& tabla, const QString& Vigencia)
{
    if (!FValidarUpdate)
        return;
    // The stamp's own statements pass through ExecSQL too; they must not stamp
    // themselves.
    if (tabla.isEmpty() || TextRules::UpperAscii(tabla) == StampTable)
        return;
    const QString stamp = Vigencia.isEmpty() ? CurrentStamp() : Vigencia;
    const QString quotedTable = StrQuoted(tabla, true, true);

    // The row usually exists already; the unique index refuses it then.
    SetActive(false);
    GetSql().clear();
    GetSql() << QStringLiteral("insert into TABLESUPDATE (tabla) values (") + quotedTable + u')';
    try {
        ExecSQL();
    } catch (const std::exception&) {
    }

    SetActive(false);
    GetSql().clear();
    GetSql() << QStringLiteral("update TABLESUPDATE set vigencia=") + StrQuoted(stamp, true, true)
             << QStringLiteral("where tabla=") + quotedTable;
    ExecSQL();
}

QString TImpQuery::Get_TableName(const QString& consulta) const
{
    return SqlText::ChangedTable(consulta);
}

// The last step of ExecSQL. It runs only once the command has returned, so a
// failed command stamps nothing.
void TImpQuery::AfterCommand(const QString& consulta)
{
    if (!FValidarUpdate)
        return;
    Seteo_Vigencia(Get_TableName(consulta), QString());
}
