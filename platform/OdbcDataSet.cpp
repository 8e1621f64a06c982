#include "platform/OdbcDataSet.h"

#include "platform/Classes.h"
#include "platform/NumberText.h"

#include <QSet>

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
enum class ReadAs : quint8 { Text, Integer, WideInteger, Real, Decimal, Boolean, Date, Time, Timestamp, Bytes };

namespace {
ReadAs ReadKindOf(const Odbc::Column& column)
{
    using namespace Odbc::SqlType;
    switch (column.SqlType) {
    case Integer:
    case SmallInt:
    case TinyInt:
        return ReadAs::Integer;
    case BigInt:
        return column.Unsigned ? ReadAs::WideInteger : ReadAs::Integer;
    case Float:
    case Real:
    case Double:
        return ReadAs::Real;
    case Decimal:
    case Numeric:
        return ReadAs::Decimal;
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

// A number read as the driver writes it, which holds every digit whatever the
// size: asked for as a binary number, a value beyond its C type would come back
// wrapped or rounded, and some drivers call that a success. Text that is no
// plain number (SQLite keeps whatever was stored: "0x10", "abc") is asked for
// again in the binary form, so that the driver's own conversion decides, as it
// does for any other column.
template <typename Number>
bool ReadExactly(Odbc::Statement& s, int column, bool (*parse)(std::string_view, Number&, QString&),
                 bool (Odbc::Statement::*readBinary)(int, Number&), Number& value, QString& digits)
{
    std::string_view text;
    if (!s.GetNumberText(column, text))
        return false;
    if (parse(text, value, digits))
        return true;
    digits.clear();
    return (s.*readBinary)(column, value);
}
} // namespace

// Texts that repeat down a column (a client, a kind of package, a flag) are kept
// once and shared by the rows that hold them: a large result then costs little
// more than its numbers. A column with too many different texts is left alone.
class TextPool {
public:
    void Share(QString& text)
    {
        if (full_ || text.isEmpty())
            return;
        const auto known = texts_.constFind(text);
        if (known != texts_.cend())
            text = *known;
        else if (texts_.size() < MaxTexts)
            texts_.insert(text);
        else
            full_ = true;
    }

private:
    static constexpr qsizetype MaxTexts = 512;
    QSet<QString> texts_;
    bool full_ = false;
};

struct TOdbcReadPlan {
    // A small result is not worth the pools: they start after this many rows.
    static constexpr qsizetype RowsBeforeSharing = 64;

    std::vector<ReadAs> columns;
    std::vector<TextPool> pools; // one per column, made once sharing starts
    qsizetype rowsRead = 0;

    void Reset()
    {
        columns.clear();
        pools.clear();
        rowsRead = 0;
    }
    bool Sharing()
    {
        if (++rowsRead == RowsBeforeSharing)
            pools.resize(columns.size());
        return rowsRead >= RowsBeforeSharing;
    }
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

// True when the field definitions are those that the columns give, so that an
// opening with the same columns keeps them.
bool TOdbcDataSet::FieldDefsMatch(const std::vector<Odbc::Column>& columns) const
{
    const TFieldDefs& defs = FieldDefs();
    if (defs.Count() != int(columns.size()))
        return false;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs[i];
        const Odbc::Column& column = columns[i];
        const TFieldType type = FieldTypeOf(column);
        if (def->Name() != column.Name || column.Name.isEmpty() || def->DataType() != type
            || def->Size() != SizeOf(column, type))
            return false;
    }
    return true;
}

int TOdbcDataSet::SizeOf(const Odbc::Column& column, TFieldType type)
{
    return ValueKindOf(type) == TValueKind::Text ? int(qMin<quint64>(column.Size, INT_MAX)) : 0;
}

void TOdbcDataSet::InternalOpen()
{
    // One statement serves every opening on the same connection: making and
    // freeing a handle each time costs more than running a small statement.
    Odbc::Connection& connection = OdbcHandle();
    if (!statement_ || !statement_->IsOn(connection))
        statement_ = std::make_unique<Odbc::Statement>(connection);
    if (!statement_->ExecDirect(SQLText())) {
        statement_->CloseCursor();
        RaiseError(QStringLiteral("The statement does not return a result set"));
    }
    const auto& columns = statement_->Columns();
    if (!plan_)
        plan_ = std::make_unique<TOdbcReadPlan>();
    plan_->Reset();
    for (const Odbc::Column& column : columns)
        plan_->columns.push_back(ReadKindOf(column));
    if (!FieldDefsMatch(columns)) {
        FieldDefs().Clear();
        for (int i = 0; i < int(columns.size()); ++i) {
            const Odbc::Column& column = columns[i];
            const TFieldType type = FieldTypeOf(column);
            FieldDefs().Add(UniqueName(FieldDefs(), column.Name, i), type, SizeOf(column, type));
        }
    }
    SetUniDirectional(ReadsForwardOnly());
}

void TOdbcDataSet::InternalClose()
{
    // The statement stays for the next opening; only its result goes.
    if (statement_)
        statement_->CloseCursor();
}

void TOdbcDataSet::SourceExhausted()
{
    // Every row is read: the result is closed, so the connection is free for others.
    if (statement_)
        statement_->CloseCursor();
}

bool TOdbcDataSet::FetchRow(TFieldValue* values)
{
    if (!statement_ || !statement_->Fetch())
        return false;
    Odbc::Statement& s = *statement_;
    QDate date;
    QTime time;
    QByteArray bytes;
    const bool sharing = plan_->Sharing();
    for (int i = 0; i < int(plan_->columns.size()); ++i) {
        TFieldValue& v = values[i];
        switch (plan_->columns[i]) {
        case ReadAs::Text:
            v.isNull = !s.GetText(i, v.text);
            if (sharing)
                plan_->pools[i].Share(v.text);
            break;
        case ReadAs::Integer:
            v.isNull = !s.GetInt64(i, v.integer);
            break;
        case ReadAs::WideInteger:
            v.isNull = !ReadExactly(s, i, NumberText::ReadWhole, &Odbc::Statement::GetInt64, v.integer, v.text);
            break;
        case ReadAs::Real:
            v.isNull = !s.GetDouble(i, v.real);
            break;
        case ReadAs::Decimal:
            v.isNull = !ReadExactly(s, i, NumberText::ReadDecimal, &Odbc::Statement::GetDouble, v.real, v.text);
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
