// Reading and writing one field of the current row, converting between the
// field's kind of value and the kind asked for.
#include "platform/DataSet.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

namespace {

using NumberText::FromFloat;
using NumberText::RaiseConvertError;
using NumberText::RoundToInteger;
using NumberText::ToFloat;
using NumberText::ToInteger;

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
    RaiseConvertError(text, "date and time");
}

// A number's own digits, kept beside its value where that value cannot hold
// them all (see TFieldValue): a decimal wider than a double, or a whole number
// beyond the 64-bit signed range.
bool HasDigits(const TFieldValue& v)
{
    return !v.text.isEmpty();
}

// The column types of exact decimals, whose values may keep their digits.
bool IsDecimal(TFieldType type)
{
    return type == ftBCD || type == ftFMTBcd;
}

// The real value of an Integer-kind value, whose digits may lie beyond 64 bits.
double WholeValue(const TFieldValue& v)
{
    return HasDigits(v) ? ToFloat(v.text) : static_cast<double>(v.integer);
}

// A whole number written as text: the 64-bit signed value, or 0 with its digits
// when it lies beyond that range and within the unsigned one.
qint64 WholeFromText(const QString& text, QString& digits)
{
    qint64 value = 0;
    const QByteArray latin = text.toLatin1();
    if (NumberText::ReadWhole(std::string_view(latin.constData(), size_t(latin.size())), value, digits))
        return value;
    return ToInteger(text); // "+5", blanks of other kinds; or raises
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

// Every writer replaces a number's value, so the digits it kept from before go
// (see TFieldValue); but a writer that raises leaves the value as it was, and
// they come back.
class DigitsReplaced {
public:
    DigitsReplaced(TFieldValue& v, TFieldType type)
        : v_(ValueKindOf(type) == TValueKind::Text ? nullptr : &v), exceptions_(std::uncaught_exceptions())
    {
        if (v_)
            kept_ = std::exchange(v_->text, QString());
    }
    ~DigitsReplaced()
    {
        if (v_ && std::uncaught_exceptions() > exceptions_)
            v_->text = std::move(kept_);
    }
    DigitsReplaced(const DigitsReplaced&) = delete;
    DigitsReplaced& operator=(const DigitsReplaced&) = delete;

private:
    TFieldValue* v_;
    QString kept_;
    int exceptions_;
};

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
        return HasDigits(v) ? v.text : QString::number(v.integer);
    case TValueKind::Float:
        return HasDigits(v) ? NumberText::DecimalDigitsText(v.text) : FromFloat(v.real);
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
        return ToInteger(v.text);
    case TValueKind::Integer:
        // Digits beyond the signed range raise rather than wrap.
        return HasDigits(v) ? ToInteger(v.text) : v.integer;
    case TValueKind::Float:
        // A whole decimal of many digits reads exactly, not through its double.
        if (HasDigits(v) && NumberText::IsWhole(v.text))
            return ToInteger(v.text);
        return RoundToInteger(v.real);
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
        RaiseConvertError(QString::number(value), "integer value");
    return static_cast<int>(value);
}

double TField::AsFloat() const
{
    const TFieldValue& v = Read();
    if (v.isNull)
        return 0;
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        return ToFloat(v.text);
    case TValueKind::Integer:
        return WholeValue(v);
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
        return WholeValue(v);
    case TValueKind::Float:
    case TValueKind::DateTime:
        return v.real;
    case TValueKind::Boolean:
        RaiseConvertError(AsString(), "date and time");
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
        RaiseConvertError(v.text, "boolean value");
    }
    case TValueKind::Integer:
        return v.integer != 0 || HasDigits(v);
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
        return HasDigits(v) ? QVariant(v.text.toULongLong()) : QVariant(v.integer);
    case TValueKind::Float:
        // No number of a variant holds all the digits of so wide a decimal.
        return HasDigits(v) ? QVariant(v.text) : QVariant(v.real);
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
    const DigitsReplaced replaced(v, type_);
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
        v.integer = WholeFromText(value, v.text);
        break;
    case TValueKind::Float:
        if (value.trimmed().isEmpty()) {
            v.isNull = true;
            return;
        }
        // A decimal keeps the digits that a double cannot hold, as one read
        // from the database does (a copy of one goes this way).
        v.real = IsDecimal(type_) ? NumberText::ToDecimal(value, v.text) : ToFloat(value);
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
    const DigitsReplaced replaced(v, type_);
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
    const DigitsReplaced replaced(v, type_);
    switch (ValueKindOf(type_)) {
    case TValueKind::Text:
        v.text = FromFloat(value);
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
    const DigitsReplaced replaced(v, type_);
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
        RaiseConvertError(QString::number(value), "boolean value");
    }
    v.isNull = false;
}

void TField::SetAsBoolean(bool value)
{
    TFieldValue& v = Write();
    const DigitsReplaced replaced(v, type_);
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
        SetAsInteger(value.toLongLong());
        return;
    case QMetaType::ULongLong:
        // Beyond the signed range the value goes as its digits, not wrapped.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            SetAsString(value.toString());
        else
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
