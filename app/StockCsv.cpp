#include "app/StockCsv.h"

#include "platform/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace StockCsv {

namespace {

// Digits of |value| rounded to the decimals. A double that lies exactly halfway
// between two results is m / 2^(decimals+1) with m odd; only that case needs the
// away-from-zero rule, every other value has one nearest result.
std::string RoundedDigits(double magnitude, int decimals)
{
    const double halves = std::ldexp(magnitude, decimals + 1);
    const double power = std::pow(10.0, decimals);
    if (halves < 9.0e15 / power && std::floor(halves) == halves && std::fmod(halves, 2.0) == 1.0) {
        // magnitude * 10^decimals = halves * 5^decimals / 2, an exact tie.
        const auto scaled = static_cast<std::int64_t>(halves) * static_cast<std::int64_t>(std::pow(5.0, decimals));
        std::string digits = std::to_string((scaled + 1) / 2);
        if (decimals == 0)
            return digits;
        if (static_cast<int>(digits.size()) <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
        return digits;
    }
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

bool AllZeros(const std::string& digits)
{
    return digits.find_first_not_of("0.") == std::string::npos;
}

} // namespace

QString HeaderLine()
{
    return QStringLiteral("Movimiento;Cliente;Consignatario;Total Bultos;Saldo;Peso Bruto;Saldo Peso;"
                          "Volumen;TIPO;Marcas;Descripcion;Contenedor;Fecha;Fecha Ingreso;BL;A\u00f1o");
}

QString Line(const TStockLine& line)
{
    QString text;
    text.reserve(256);
    const QChar sep = u';';
    text += FixedField(line.Movimiento, 0) + sep;
    text += TextField(line.Cliente) + sep;
    text += TextField(line.Consignatario) + sep;
    text += FixedField(line.TotalBultos, 3) + sep;
    text += FixedField(line.Saldo, 3) + sep;
    text += FixedField(line.PesoBruto, 3) + sep;
    text += FixedField(line.SaldoPeso, 3) + sep;
    text += FixedField(line.Volumen, 3) + sep;
    text += TextField(line.Tipo) + sep;
    text += TextField(line.Marcas) + sep;
    text += TextField(line.Descripcion) + sep;
    text += TextField(line.Contenedor) + sep;
    text += DateField(line.Fecha) + sep;
    text += DateField(line.FechaIngreso) + sep;
    text += TextField(line.BL) + sep;
    text += IntegerField(line.Ano);
    return text;
}

QString FileName(TDateTime moment)
{
    const QDateTime when = DateTimeConv::ToQDateTime(moment);
    return QStringLiteral("Reporte") + when.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".csv");
}

QString DestinationPath(const QString& directory, const QString& fileName)
{
    if (directory.isEmpty())
        return fileName;
    if (directory.endsWith(u'/'))
        return directory + fileName;
    return directory + u'/' + fileName;
}

QString FixedField(double value, int decimals, int width)
{
    if (!std::isfinite(value))
        return QString::number(value).rightJustified(width, u' ');
    std::string digits = RoundedDigits(std::fabs(value), decimals);
    // A value that rounds to zero carries no sign.
    if (value < 0 && !AllZeros(digits))
        digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size())).rightJustified(width, u' ');
}

QString IntegerField(int value, int width)
{
    return QString::number(value).rightJustified(width, u' ');
}

QString TextField(const QString& text)
{
    for (const QChar c : text) {
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
            QString quoted = text;
            quoted.replace(u'"', QStringLiteral("\"\""));
            return u'"' + quoted + u'"';
        }
    }
    return text;
}

QString DateField(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/MM/yyyy"), value);
}

} // namespace StockCsv
