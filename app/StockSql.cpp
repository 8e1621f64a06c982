#include "app/StockSql.h"

#include <charconv>
#include <cmath>

namespace StockSql {

// Entry numbers are whole numbers: those are written as integers, which gives
// the same text as the general form and costs far less, three times an entry.
QString NumberText(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    // The general form writes its exponent as "E", a sign only when negative and
    // no leading zeros: 1E15, 1.5E-7.
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    qsizetype digits = e + 1;
    QString exponent = text.left(e) + u'E';
    if (text.at(digits) == u'-')
        exponent += u'-';
    if (text.at(digits) == u'-' || text.at(digits) == u'+')
        ++digits;
    while (digits < text.size() - 1 && text.at(digits) == u'0')
        ++digits;
    return exponent + text.mid(digits);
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
