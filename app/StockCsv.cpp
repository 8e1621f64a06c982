#include "app/StockCsv.h"

#include "platform/AnsiCodePage.h"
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
    if (std::floor(halves) == halves && std::fmod(halves, 2.0) == 1.0 && halves < 9.0e15 / std::pow(10.0, decimals)) {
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

// Text of a number that fits in ASCII, right-aligned to the width.
void AppendAligned(QString& out, const char* text, qsizetype length, int width)
{
    static constexpr char Blanks[] = "                ";
    constexpr qsizetype BlankCount = sizeof Blanks - 1;
    for (qsizetype missing = width - length; missing > 0; missing -= BlankCount)
        out += QLatin1StringView(Blanks, qMin(missing, BlankCount));
    out += QLatin1StringView(text, length);
}

void AppendFixed(QString& out, double value, int decimals, int width)
{
    if (!std::isfinite(value)) {
        out += QString::number(value).rightJustified(width, u' ');
        return;
    }
    std::string digits = RoundedDigits(std::fabs(value), decimals);
    // A value that rounds to zero carries no sign.
    if (value < 0 && !AllZeros(digits))
        digits.insert(0, 1, '-');
    AppendAligned(out, digits.data(), static_cast<qsizetype>(digits.size()), width);
}

void AppendInteger(QString& out, int value, int width)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendAligned(out, buffer, result.ptr - buffer, width);
}

void AppendText(QString& out, const QString& value)
{
    // The file is written in the ANSI code page, which writes some characters
    // it lacks as ";" or a double quote: the text is quoted as it will stand
    // in the file.
    const QString text = AnsiCodePage::AsWritten(value);
    for (const QChar c : text) {
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
            out += u'"';
            for (const QChar d : text) {
                if (d == u'"')
                    out += u'"';
                out += d;
            }
            out += u'"';
            return;
        }
    }
    out += text;
}

void PutTwoDigits(char16_t* out, int value)
{
    out[0] = char16_t(u'0' + value / 10);
    out[1] = char16_t(u'0' + value % 10);
}

// "dd/MM/yyyy" with the process-wide date separator, written without going
// through the general pattern formatter, since every line has two dates.
void AppendDate(QString& out, TDateTime value)
{
    const QDate date = DateTimeConv::ToQDate(value);
    const char16_t separator = FormatSettings().DateSeparator.unicode();
    const int year = date.year();
    char16_t text[10];
    PutTwoDigits(text, date.day());
    text[2] = separator;
    PutTwoDigits(text + 3, date.month());
    text[5] = separator;
    if (year >= 0 && year <= 9999) {
        PutTwoDigits(text + 6, year / 100);
        PutTwoDigits(text + 8, year % 100);
        out += QStringView(text, 10);
    } else {
        out += QStringView(text, 6);
        out += FormatDateTime(QStringLiteral("yyyy"), value);
    }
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
    text.reserve(256); // most lines are shorter; the few longer ones grow
    const QChar sep = u';';
    AppendFixed(text, line.Movimiento, 0, 15);
    text += sep;
    AppendText(text, line.Cliente);
    text += sep;
    AppendText(text, line.Consignatario);
    text += sep;
    for (const double value : {line.TotalBultos, line.Saldo, line.PesoBruto, line.SaldoPeso, line.Volumen}) {
        AppendFixed(text, value, 3, 15);
        text += sep;
    }
    for (const QString* value : {&line.Tipo, &line.Marcas, &line.Descripcion, &line.Contenedor}) {
        AppendText(text, *value);
        text += sep;
    }
    AppendDate(text, line.Fecha);
    text += sep;
    AppendDate(text, line.FechaIngreso);
    text += sep;
    AppendText(text, line.BL);
    text += sep;
    AppendInteger(text, line.Ano, 4);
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
    QString text;
    AppendFixed(text, value, decimals, width);
    return text;
}

QString IntegerField(int value, int width)
{
    QString text;
    AppendInteger(text, value, width);
    return text;
}

QString TextField(const QString& text)
{
    QString out;
    AppendText(out, text);
    return out;
}

QString DateField(TDateTime value)
{
    QString text;
    AppendDate(text, value);
    return text;
}

} // namespace StockCsv
