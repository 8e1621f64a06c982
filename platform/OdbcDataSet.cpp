#include "platform/OdbcDataSet.h"

#include "platform/Classes.h"

#include <climits>
#include <cmath>

namespace {

constexpr double MsPerDay = 24.0 * 60 * 60 * 1000;

TDateTime ToDateTime(const QDate& date, const QTime& time)
{
    const double days = DateTimeConv::FromQDate(date);
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / MsPerDay : 0;
    // Before 30 December 1899 the time of day still counts forward from midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

// A name for every column, unique within the result: a repeated name gets
// "_1", "_2", ..., an empty one "COLUMN" and its position.
QString UniqueName(const TFieldDefs& defs, const QString& name, int position)
{
    const QString base = name.isEmpty() ? QStringLiteral("COLUMN%1").arg(position + 1) : name;
    QString candidate = base;
    for (int n = 1; defs.IndexOf(candidate) >= 0; ++n)
        candidate = base + QLatin1Char('_') + QString::number(n);
    return candidate;
}

} // namespace

// How each column is read, fixed when the dataset opens.
enum class ReadAs : quint8 { Text, Integer, Real, Boolean, Date, Time, Timestamp, Bytes };

namespace {
ReadAs ReadKindOf(const Odbc::Column& column)
{
    using namespace Odbc::SqlType;
    switch (column.SqlType) {
    case Integer:
    case SmallInt:
    case TinyInt:
    case BigInt:
        return ReadAs::Integer;
    case Float:
    case Real:
    case Double:
    case Decimal:
    case Numeric:
        return ReadAs::Real;
    case Bit:
        return ReadAs::Boolean;
    case TypeDate:
    case Odbc::SqlType::Date:
        return ReadAs::Date;
    case TypeTime:
    case Time:
        return ReadAs::Time;
    case TypeTimestamp:
    case Timestamp:
        return ReadAs::Timestamp;
    case Binary:
    case VarBinary:
    case LongVarBinary:
        return ReadAs::Bytes;
    default:
        return ReadAs::Text;
    }
}
} // namespace

struct TOdbcReadPlan {
    std::vector<ReadAs> columns;
};

TOdbcDataSet::TOdbcDataSet() = default;
TOdbcDataSet::~TOdbcDataSet() = default;

TFieldType TOdbcDataSet::FieldTypeOf(const Odbc::Column& column)
{
    using namespace Odbc::SqlType;
    switch (column.SqlType) {
    case Char:
    case VarChar:
        return ftString;
    case WChar:
    case WVarChar:
        return ftWideString;
    case LongVarChar:
        return ftMemo;
    case WLongVarChar:
        return ftWideMemo;
    case SmallInt:
    case TinyInt:
        return ftSmallint;
    case Integer:
        return ftInteger;
    case BigInt:
        return ftLargeint;
    case Float:
    case Real:
    case Double:
        return ftFloat;
    case Decimal:
    case Numeric:
        return column.Size > 18 || column.DecimalDigits > 4 ? ftFMTBcd : ftBCD;
    case Bit:
        return ftBoolean;
    case TypeDate:
    case Odbc::SqlType::Date:
        return ftDate;
    case TypeTime:
    case Time:
        return ftTime;
    case TypeTimestamp:
    case Timestamp:
        return ftDateTime;
    case Binary:
        return ftBytes;
    case VarBinary:
        return ftVarBytes;
    case LongVarBinary:
        return ftBlob;
    case Guid:
        return ftGuid;
    default:
        return ftString;
    }
}

void TOdbcDataSet::SetSQL(const QStringList& lines)
{
    if (lines == sql_)
        return;
    Close();
    sql_ = lines;
}

QString TOdbcDataSet::SQLText() const
{
    return Strings::Text(sql_);
}

int TOdbcDataSet::ExecSQL()
{
    Odbc::Statement statement(OdbcHandle());
    statement.ExecDirect(SQLText());
    rowsAffected_ = static_cast<int>(statement.RowCount());
    return rowsAffected_;
}

void TOdbcDataSet::InternalOpen()
{
    auto statement = std::make_unique<Odbc::Statement>(OdbcHandle());
    if (!statement->ExecDirect(SQLText()))
        RaiseError(QStringLiteral("The statement does not return a result set"));
    FieldDefs().Clear();
    plan_ = std::make_unique<TOdbcReadPlan>();
    const auto& columns = statement->Columns();
    for (int i = 0; i < int(columns.size()); ++i) {
        const Odbc::Column& column = columns[i];
        const TFieldType type = FieldTypeOf(column);
        const int size = ValueKindOf(type) == TValueKind::Text ? int(qMin<quint64>(column.Size, INT_MAX)) : 0;
        FieldDefs().Add(UniqueName(FieldDefs(), column.Name, i), type, size);
        plan_->columns.push_back(ReadKindOf(column));
    }
    statement_ = std::move(statement);
    SetUniDirectional(ReadsForwardOnly());
}

void TOdbcDataSet::InternalClose()
{
    statement_.reset();
    plan_.reset();
}

void TOdbcDataSet::SourceExhausted()
{
    // Every row is read: the statement goes, so the connection is free for others.
    statement_.reset();
}

bool TOdbcDataSet::FetchRow(TFieldValue* values)
{
    if (!statement_ || !statement_->Fetch())
        return false;
    Odbc::Statement& s = *statement_;
    QDate date;
    QTime time;
    QByteArray bytes;
    for (int i = 0; i < int(plan_->columns.size()); ++i) {
        TFieldValue& v = values[i];
        switch (plan_->columns[i]) {
        case ReadAs::Text:
            v.isNull = !s.GetText(i, v.text);
            break;
        case ReadAs::Integer:
            v.isNull = !s.GetInt64(i, v.integer);
            break;
        case ReadAs::Real:
            v.isNull = !s.GetDouble(i, v.real);
            break;
        case ReadAs::Boolean:
            v.isNull = !s.GetBool(i, v.boolean);
            break;
        case ReadAs::Date:
            // A value the driver cannot make a date of (an empty text, a zero
            // date) reads as NULL.
            v.isNull = !s.GetDate(i, date) || !date.isValid();
            v.real = v.isNull ? 0 : ToDateTime(date, QTime());
            break;
        case ReadAs::Time:
            v.isNull = !s.GetTime(i, time) || !time.isValid();
            v.real = v.isNull ? 0 : time.msecsSinceStartOfDay() / MsPerDay;
            break;
        case ReadAs::Timestamp:
            v.isNull = !s.GetTimestamp(i, date, time) || !date.isValid();
            v.real = v.isNull ? 0 : ToDateTime(date, time);
            break;
        case ReadAs::Bytes:
            v.isNull = !s.GetBytes(i, bytes);
            v.text = QString::fromLatin1(bytes);
            break;
        }
    }
    return true;
}
