#pragma once
// The statements of the stock report.
#include <QString>
#include <QStringList>

namespace StockSql {

// A number as SQL text: the shortest form with up to 15 significant digits, "."
// as the decimal point whatever the locale, so the engine reads what was meant.
QString NumberText(double value);

// The main stock query. desde and hasta are date literals of the connection's
// dialect; consignatario and cliente are quoted literals, or empty for no filter;
// numerado is the quoted literal of "T".
QStringList StockQuery(const QString& desde, const QString& hasta, const QString& consignatario,
                       const QString& cliente, const QString& numerado);

// The weight and packages allocated to an entry in carga010, and in carga012.
QStringList Carga010Query(double movimiento, int anoMov);
QStringList Carga012Query(double movimiento, int anoMov);

// The numbers of the containers that hold an entry.
QStringList ContenedoresQuery(double movimiento, int anoMov);

} // namespace StockSql
