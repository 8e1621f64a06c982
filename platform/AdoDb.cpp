#include "platform/AdoDb.h"

#include <QMap>

namespace {

// A value that stands in quotes, from its opening quote at start: the text up
// to the closing quote, a doubled quote read as one. end is set after the
// closing quote (to the text's end when there is none).
QString QuotedValue(const QString& text, qsizetype start, qsizetype& end)
{
    const QChar quote = text.at(start);
    QString value;
    qsizetype i = start + 1;
    while (i < text.size()) {
        if (text.at(i) == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                value += quote;
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        value += text.at(i++);
    }
    end = i;
    return value;
}

// The key=value pairs of an ADO connection string. A value may stand in double
// or single quotes (then it may hold ";" and, doubled, its quote); keys compare
// without regard to case.
QMap<QString, QString> ParseConnectionString(const QString& text)
{
    QMap<QString, QString> pairs;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        if (equals < 0)
            break;
        const QString key = text.mid(i, equals - i).trimmed().toLower();
        qsizetype start = equals + 1;
        while (start < text.size() && text[start] == QLatin1Char(' '))
            ++start;
        QString value;
        qsizetype end;
        const QChar quote = start < text.size() ? text[start] : QChar();
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            value = QuotedValue(text, start, end);
            end = text.indexOf(QLatin1Char(';'), end);
        } else {
            end = text.indexOf(QLatin1Char(';'), start);
            value = text.mid(start, (end < 0 ? text.size() : end) - start).trimmed();
        }
        if (!key.isEmpty() && !pairs.contains(key))
            pairs.insert(key, value);
        if (end < 0)
            break;
        i = end + 1;
    }
    return pairs;
}

bool IsJetProvider(const QString& provider)
{
    return provider.startsWith(QLatin1String("microsoft.jet.oledb"), Qt::CaseInsensitive)
        || provider.startsWith(QLatin1String("microsoft.ace.oledb"), Qt::CaseInsensitive);
}

} // namespace

namespace AdoText {

QString Value(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\'')) && value.trimmed().size() == value.size();
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace AdoText

OdbcTarget TADOConnection::Target() const
{
    const QMap<QString, QString> pairs = ParseConnectionString(connectionString_);
    const QString provider = pairs.value(QStringLiteral("provider"));
    if (IsJetProvider(provider))
        return OdbcTarget::FromAccessFile(pairs.value(QStringLiteral("data source")));
    const QString extended = pairs.value(QStringLiteral("extended properties"));
    if (!extended.isEmpty())
        return OdbcTarget::FromString(extended);
    QString dsn = pairs.value(QStringLiteral("data source"));
    if (dsn.isEmpty())
        dsn = pairs.value(QStringLiteral("dsn"));
    if (dsn.isEmpty())
        return OdbcTarget::FromString(QString()); // nothing to open: the driver manager reports it
    QString user = pairs.value(QStringLiteral("user id"));
    if (user.isEmpty())
        user = pairs.value(QStringLiteral("uid"));
    QString password = pairs.value(QStringLiteral("password"));
    if (password.isEmpty())
        password = pairs.value(QStringLiteral("pwd"));
    return OdbcTarget::FromDataSource(dsn, user, password);
}

void TADOConnection::AfterConnect()
{
    // Isolation is a request: a driver that knows fewer levels keeps its own.
    switch (isolationLevel_) {
    case ilChaos:
    case ilReadUncommitted:
    case ilBrowse:
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::ReadUncommitted);
        break;
    case ilCursorStability:
    case ilReadCommitted:
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::ReadCommitted);
        break;
    case ilRepeatableRead:
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::RepeatableRead);
        break;
    case ilSerializable:
    case ilIsolated:
        Handle().TrySetIsolationLevel(Odbc::IsolationLevel::Serializable);
        break;
    case ilUnspecified:
        break;
    }
}

int TADOConnection::BeginTrans()
{
    StartTransaction();
    return 1;
}

void TADOConnection::CommitTrans()
{
    Commit();
}

void TADOConnection::RollbackTrans()
{
    Rollback();
}

TADOQuery::TADOQuery() = default;
TADOQuery::~TADOQuery() = default;

const TADORecordset* TADOQuery::Recordset() const
{
    if (!Active())
        return nullptr;
    if (!recordset_)
        const_cast<TADOQuery*>(this)->recordset_ = std::make_unique<TADORecordset>(this);
    return recordset_.get();
}

Odbc::Connection& TADOQuery::OdbcHandle()
{
    if (!connection_)
        RaiseError(QStringLiteral("Missing Connection or ConnectionString"));
    return connection_->Handle();
}
