#pragma once
// The lines of the stock report file: the header and one line per cargo entry.
#include "platform/TDateTime.h"

#include <QString>

// The values of one report line, already worked out (balances, containers).
struct TStockLine {
    double Movimiento = 0;
    QString Cliente;
    QString Consignatario;
    double TotalBultos = 0;
    double Saldo = 0;
    double PesoBruto = 0;
    double SaldoPeso = 0;
    double Volumen = 0;
    QString Tipo;
    QString Marcas;
    QString Descripcion;
    QString Contenedor;
    TDateTime Fecha = 0;
    TDateTime FechaIngreso = 0;
    QString BL;
    int Ano = 0;
};

namespace StockCsv {

// The sixteen column titles joined by ";".
QString HeaderLine();

// One entry as its sixteen fields joined by ";", without the line end.
QString Line(const TStockLine& line);

// "Reporte" followed by the year, month, day, hour and minute of the moment, and ".csv".
QString FileName(TDateTime moment);

// Where the report goes: the name inside the directory; an empty directory means
// the current directory.
QString DestinationPath(const QString& directory, const QString& fileName);

// Number forms of the report: fixed point with "." whatever the locale, a tie
// rounded away from zero, right-aligned to the width and longer when need be.
QString FixedField(double value, int decimals, int width = 15);
QString IntegerField(int value, int width = 4);

// A text as the ANSI code page writes it (characters it lacks transliterated,
// else "?"), between double quotes with its inner double quotes doubled when it
// then holds ";", a double quote or a line break, so the line keeps its sixteen
// fields for the programs that read the file.
QString TextField(const QString& text);

// A date as "dd/MM/yyyy" with the process-wide date separator.
QString DateField(TDateTime value);

} // namespace StockCsv
