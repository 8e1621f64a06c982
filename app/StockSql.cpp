#include "app/StockSql.h"

namespace StockSql {

QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

QStringList StockQuery(const QString& desde, const QString& hasta, const QString& consignatario,
                       const QString& cliente, const QString& numerado)
{
    QStringList sql;
    sql.reserve(9);
    sql << QStringLiteral("select * from carga001") << QStringLiteral("where fecha>") + desde
        << QStringLiteral("and fecha<=") + hasta;
    if (!consignatario.isEmpty())
        sql << QStringLiteral("and consignatario=") + consignatario;
    if (!cliente.isEmpty())
        sql << QStringLiteral("and cliente=") + cliente;
    sql << QStringLiteral("and activo=0") << QStringLiteral("and saldo>0")
        << QStringLiteral("and numerado=") + numerado << QStringLiteral("order by movimiento");
    return sql;
}

// MySQL and MariaDB take "sum (" for a call of a function of that name, which
// does not exist, so the aggregate is written without the blank.
QStringList Carga010Query(double movimiento, int anoMov)
{
    return {QStringLiteral("select sum(peso), sum(cantidad) from carga010"),
            QStringLiteral("where movimiento=") + NumberText(movimiento),
            QStringLiteral("and ano_mov_ent=") + QString::number(anoMov), QStringLiteral("and activa=0")};
}

QStringList Carga012Query(double movimiento, int anoMov)
{
    return {QStringLiteral("select sum(peso), sum(cantidad) from carga012"),
            QStringLiteral("where entrada=") + NumberText(movimiento),
            QStringLiteral("and ano_ent=") + QString::number(anoMov), QStringLiteral("and activo=0")};
}

QStringList ContenedoresQuery(double movimiento, int anoMov)
{
    return {QStringLiteral("select c.numero from carga034 c, C0000042 mc"),
            QStringLiteral("where mc.movimiento=") + NumberText(movimiento),
            QStringLiteral("and mc.ano_mov=") + QString::number(anoMov), QStringLiteral("and mc.contenedor=c.codigo"),
            QStringLiteral("group by c.numero")};
}

} // namespace StockSql
