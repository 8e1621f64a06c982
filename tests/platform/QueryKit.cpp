/*
 * Builds, for each of the three Kind values, a connection to the test engine's DSN and queries
 * bound to it, so one test body runs against every kind. Kit's constructor picks the connection
 * type by kind and connects it at once. Query must branch on the same kind because it downcasts
 * the stored connection. KitTest fixes the format settings and creates the Kit in SetUp, then
 * offers Run for setup statements and OpenValuesAndNulls for a two-row table. KitParamName turns
 * an (engine, kind) pair into a test name.
 */
#include "tests/platform/QueryKit.h"

#include "platform/FormatSettings.h"

QString KindName(Kind kind)
{
    return kind == Kind::Ado ? QStringLiteral("Ado") : kind == Kind::DbExpress ? QStringLiteral("DbExpress")
                                                                                : QStringLiteral("FireDac");
}

// The DSN and credentials come from the shared setup; each kind carries them in its own parameter
// style.
Kit::Kit(Kind k, Engine engine) : kind(k)
{
    const OdbcTestSetup& setup = OdbcTestSetup::Get();
    const QString dsn = setup.Dsn(engine), user = setup.User(engine), password = setup.Password(engine);
    if (kind == Kind::Ado) {
        auto ado = std::make_unique<TADOConnection>();
        ado->SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=%1;Persist Security Info=True;"
                                                "User ID=%2;Data Source=%3")
                                     .arg(password, user, dsn));
        ado->SetIsolationLevel(ilReadUncommitted);
        connection = std::move(ado);
    } else if (kind == Kind::DbExpress) {
        auto dbx = std::make_unique<TSQLConnection>();
        dbx->SetDriverName(QStringLiteral("Odbc"));
        dbx->Params() << QStringLiteral("DriverName=Odbc") << QStringLiteral("User_Name=") + user
                      << QStringLiteral("Password=") + password << QStringLiteral("DataBase=") + dsn
                      << QStringLiteral("IsolationLevel=ReadCommitted") << QStringLiteral("RowSetSize=20");
        connection = std::move(dbx);
    } else {
        auto fd = std::make_unique<TFDConnection>();
        fd->Params() << QStringLiteral("User_Name=") + user << QStringLiteral("Password=") + password
                     << QStringLiteral("DataSource=") + dsn << QStringLiteral("DriverID=ODBC");
        fd->SetDriverName(QStringLiteral("ODBC"));
        fd->FetchOptions().Unidirectional = true;
        fd->FetchOptions().CursorKind = ckForwardOnly;
        connection = std::move(fd);
    }
    // The login prompt is turned off, so connecting uses only the parameters set above.
    connection->SetLoginPrompt(false);
    connection->SetConnected(true);
}

std::unique_ptr<TOdbcDataSet> Kit::Query(const QString& sql)
{
    std::unique_ptr<TOdbcDataSet> query;
    if (kind == Kind::Ado) {
        auto q = std::make_unique<TADOQuery>();
        // The static_cast matches the type created in the constructor for the same kind.
        q->SetConnection(static_cast<TADOConnection*>(connection.get()));
        q->SetLockType(ltReadOnly);
        q->SetCursorType(ctOpenForwardOnly);
        query = std::move(q);
    } else if (kind == Kind::DbExpress) {
        auto q = std::make_unique<TSQLQuery>();
        q->SetSQLConnection(static_cast<TSQLConnection*>(connection.get()));
        query = std::move(q);
    } else {
        auto q = std::make_unique<TFDQuery>();
        q->SetConnection(static_cast<TFDConnection*>(connection.get()));
        query = std::move(q);
    }
    // An empty sql leaves the query's SQL empty for the caller to fill.
    if (!sql.isEmpty())
        query->SQL() << sql;
    return query;
}

QString KitTest::Table(const char* base) const
{
    // The lowercased kind is appended, so base "vals" with Kind::DbExpress gives "vals_dbexpress"
    // and kinds never share a table.
    return QStringLiteral("%1_%2").arg(QLatin1String(base), KindName(kind()).toLower());
}

void KitTest::SetUp()
{
    SKIP_WITHOUT(engine());
    // Fixed separators and a fixed date format make text conversions in the tests independent of
    // the machine's locale.
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    FormatSettings().DateSeparator = QLatin1Char('/');
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    kit = std::make_unique<Kit>(kind(), engine());
}

void KitTest::Run(const QStringList& statements)
{
    for (const QString& sql : statements)
        kit->Query(sql)->ExecSQL();
}

// Creates the table with k plus the given columns. Row 1 holds the literals and row 2 sets only k,
// so every other column of row 2 is NULL. The query is returned open on the first row.
std::unique_ptr<TOdbcDataSet> KitTest::OpenValuesAndNulls(const char* base, const QStringList& columns,
                                                          const QStringList& literals)
{
    const QString table = Table(base);
    Run({QStringLiteral("DROP TABLE IF EXISTS ") + table,
         QStringLiteral("CREATE TABLE %1 (k integer, %2)").arg(table, columns.join(QStringLiteral(", "))),
         QStringLiteral("INSERT INTO %1 VALUES (1, %2)").arg(table, literals.join(QStringLiteral(", "))),
         QStringLiteral("INSERT INTO %1 (k) VALUES (2)").arg(table)});
    // Ordering by k puts the row of literal values before the row of NULLs.
    auto query = kit->Query(QStringLiteral("SELECT * FROM %1 ORDER BY k").arg(table));
    query->Open();
    return query;
}

std::string KitParamName(const ::testing::TestParamInfo<KitParam>& info)
{
    // The engine name comes before the kind name, so MariaDB with Kind::Ado gives "MariaDBAdo".
    return (EngineName(std::get<0>(info.param)) + KindName(std::get<1>(info.param))).toStdString();
}
