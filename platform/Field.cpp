// Reading and writing one field of the current row, converting between the
// field's kind of value and the kind asked for.
#include "platform/DataSet.h"
#include "platform/FormatSettings.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void RaiseConvert(const QString& text, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Numbers as text use the process-wide decimal separator; "." is read as well.
QString FloatText(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) { // 1e+20 is written 1E20, 1e-05 as 1E-5
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = text.left(e) + (negative ? QStringLiteral("E-") : QStringLiteral("E")) + exponent;
    }
    const QChar separator = FormatSettings().DecimalSeparator;
    if (!separator.isNull() && separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

double TextToFloat(const QString& text)
{
    QString trimmed = text.trimmed();
    const QChar separator = FormatSettings().DecimalSeparator;
    if (!separator.isNull() && separator != QLatin1Char('.'))
        trimmed.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        RaiseConvert(text, "floating point value");
    return value;
}

qint64 TextToInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        RaiseConvert(text, "integer value");
    return value;
}

TDateTime TextToDateTime(const QString& text)
{
    TDateTime value = 0;
    const QString trimmed = text.trimmed();
    if (TryStrToDate(trimmed, value))
        return value;
    // Database text dates ("2024-01-31", "2024-01-31 10:20:30") also read.
    QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!iso.isValid())
        iso = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (iso.isValid())
        return DateTimeConv::FromQDateTime(iso);
    const QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid())
        return DateTimeConv::FromQDate(date);
    RaiseConvert(text, "date and time");
}

// A real rounded to a whole number, halves to the even one; a value beyond the
// range of whole numbers raises instead of wrapping around.
qint64 RoundToInteger(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        RaiseConvert(QString::number(value, 'g', 15), "integer value");
    return static_cast<qint64>(rounded);
}

// What a date, time or date-time column keeps of a date-time: the day alone,
// the time of day alone, or both.
double KeptDateTime(TFieldType type, TDateTime value)
{
    if (type == ftDate)
        return std::trunc(value);
    if (type == ftTime)
        return std::fabs(value - std::trunc(value));
    return value;
}

QString DateTimeText(TFieldType type, TDateTime value)
{
    const QString shortDate = FormatSettings().ShortDateFormat;
    const QString time = QStringLiteral("hh:nn:ss");
    if (type == ftDate)
        return FormatDateTime(shortDate, value);
    if (type == ftTime)
        return FormatDateTime(time, value);
    // A date-time at midnight shows the date alone.
    if (value == std::trunc(value))
        return FormatDateTime(shortDate, value);
    return FormatDateTime(shortDate + QLatin1Char(' ') + time, value);
}

} // namespace

TField::TField(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size)
    : dataSet_(dataSet), index_(index), name_(name), type_(type), size_(size)
{
}

const TFieldValue& TField::Read() const
{
    return dataSet_->CurrentValue(index_);
}

TFieldValue& TField::Write()
{
    return dataSet_->EditableValue(index_);
}

bool TField::IsNull() const
{
    return Read().isNull;
}

QString TField::AsString() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return QString();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        return v.text;
    case TValueKind::Integer:
        return QString::number(v.integer);
    case TValueKind::Float:
        return FloatText(v.real);
    case TValueKind::DateTime:
        return DateTimeText(type_, v.real);
    case TValueKind::Boolean:
        return v.boolean ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

qint64 TField::AsLargeInt() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return 0;
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        return TextToInteger(v.text);
    case TValueKind::Integer:
        return v.integer;
    case TValueKind::Float:
    case TValueKind::DateTime:
        return RoundToInteger(v.real);
    case TValueKind::Boolean:
        return v.boolean ? 1 : 0;
    }
    return 0;
}

int TField::AsInteger() const
{
    const qint64 value = AsLargeInt();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        RaiseConvert(QString::number(value), "integer value");
    return static_cast<int>(value);
}

double TField::AsFloat() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return 0;
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        return TextToFloat(v.text);
    case TValueKind::Integer:
        return static_cast<double>(v.integer);
    case TValueKind::Float:
    case TValueKind::DateTime:
        return v.real;
    case TValueKind::Boolean:
        return v.boolean ? 1 : 0;
    }
    return 0;
}

TDateTime TField::AsDateTime() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return 0;
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        return TextToDateTime(v.text);
    case TValueKind::Integer:
        return static_cast<double>(v.integer);
    case TValueKind::Float:
    case TValueKind::DateTime:
        return v.real;
    case TValueKind::Boolean:
        RaiseConvert(AsString(), "date and time");
    }
    return 0;
}

bool TField::AsBoolean() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return false;
    switch (ValueKindOf(type_)) {
    case TValueKind::Text: {
        const QString text = v.text.trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
        RaiseConvert(v.text, "boolean value");
    }
    case TValueKind::Integer:
        return v.integer != 0;
    case TValueKind::Float:
    case TValueKind::DateTime:
        return v.real != 0;
    case TValueKind::Boolean:
        return v.boolean;
    }
    return false;
}

QVariant TField::Value() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return QVariant();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        return v.text;
    case TValueKind::Integer:
        return v.integer;
    case TValueKind::Float:
    case TValueKind::DateTime:
        return v.real;
    case TValueKind::Boolean:
        return v.boolean;
    }
    return QVariant();
}

void TField::SetAsString(const QString& value)
{
    TFieldValue& v = Write();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        v.text = value;
        break;
    case TValueKind::Integer:
        // An empty text clears a number, as a blank edit box does.
        if (value.trimmed().isEmpty()) {
            v.isNull = true;
            return;
        }
        v.integer = TextToInteger(value);
        break;
    case TValueKind::Float:
        if (value.trimmed().isEmpty()) {
            v.isNull = true;
            return;
        }
        v.real = TextToFloat(value);
        break;
    case TValueKind::DateTime:
        if (value.trimmed().isEmpty()) {
            v.isNull = true;
            return;
        }
        v.real = KeptDateTime(type_, TextToDateTime(value));
        break;
    case TValueKind::Boolean:
        v.boolean = value.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || value.trimmed() == QLatin1String("1");
        break;
    }
    v.isNull = false;
}

void TField::SetAsInteger(qint64 value)
{
    TFieldValue& v = Write();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        v.text = QString::number(value);
        break;
    case TValueKind::Integer:
        v.integer = value;
        break;
    case TValueKind::Float:
        v.real = static_cast<double>(value);
        break;
    case TValueKind::DateTime:
        v.real = KeptDateTime(type_, static_cast<double>(value));
        break;
    case TValueKind::Boolean:
        v.boolean = value != 0;
        break;
    }
    v.isNull = false;
}

void TField::SetAsFloat(double value)
{
    TFieldValue& v = Write();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        v.text = FloatText(value);
        break;
    case TValueKind::Integer:
        v.integer = RoundToInteger(value);
        break;
    case TValueKind::Float:
        v.real = value;
        break;
    case TValueKind::DateTime:
        v.real = KeptDateTime(type_, value);
        break;
    case TValueKind::Boolean:
        v.boolean = value != 0;
        break;
    }
    v.isNull = false;
}

void TField::SetAsDateTime(TDateTime value)
{
    TFieldValue& v = Write();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        v.text = DateTimeText(ftDateTime, value);
        break;
    case TValueKind::Integer:
        v.integer = static_cast<qint64>(std::trunc(value));
        break;
    case TValueKind::Float:
        v.real = value;
        break;
    case TValueKind::DateTime:
        v.real = KeptDateTime(type_, value);
        break;
    case TValueKind::Boolean:
        RaiseConvert(QString::number(value), "boolean value");
    }
    v.isNull = false;
}

void TField::SetAsBoolean(bool value)
{
    TFieldValue& v = Write();
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        v.text = value ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case TValueKind::Integer:
        v.integer = value ? 1 : 0;
        break;
    case TValueKind::Float:
    case TValueKind::DateTime:
        v.real = value ? 1 : 0;
        break;
    case TValueKind::Boolean:
        v.boolean = value;
        break;
    }
    v.isNull = false;
}

void TField::SetValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        SetAsBoolean(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        SetAsInteger(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        SetAsFloat(value.toDouble());
        return;
    case QMetaType::QDate:
        SetAsDateTime(DateTimeConv::FromQDate(value.toDate()));
        return;
    case QMetaType::QDateTime:
        SetAsDateTime(DateTimeConv::FromQDateTime(value.toDateTime()));
        return;
    default:
        SetAsString(value.toString());
    }
}

void TField::Clear()
{
    TFieldValue& v = Write();
    v.isNull = true;
    v.text.clear();
    v.integer = 0;
}
