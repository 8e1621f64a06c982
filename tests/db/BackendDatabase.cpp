/*
 * Gives each test a database of its own for each Backend, and the fixture helpers that work on it.
 * The constructor sets up the ODBC environment first, then makes a SQLite source, makes a MariaDB
 * database through a shared admin connection, or starts the remote service. It connects only when
 * that step left no skip reason or failure. Any Exception is kept in failure_ instead of leaving
 * the constructor. BackendTest makes one per test and runs statements and checks through one admin
 * query on that connection.
 */
#include "tests/db/BackendDatabase.h"

#include "platform/DataSet.h"
#include "tests/db/DbTestEnv.h"
#include "tests/db/RemoteService.h"

#include <QCoreApplication>

namespace {

// Names unique in this process and among processes sharing the MariaDB server.
QString UniqueName(const char* prefix)
{
    // One counter for every prefix, combined with the pid so that names such as
    // "sqlite_ado_4321_7" differ across processes sharing the server.
    static int counter = 0;
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

TDBParameters MariaDbParameters(const QString& dsn, TDBAccess kind)
{
    TDBParameters p;
    p.Alias = dsn;
    p.Username = OdbcIni::MariaDbUser();
    p.Password = OdbcIni::MariaDbPassword();
    p.Tipo = kind;
    return p;
}

// One connection to the test server's own database, to make and drop the
// private ones.
TImpQuery& MariaDbAdmin()
{
    // Kept for the life of the process; both are made on the first call.
    static std::unique_ptr<DBConn> connection;
    static std::unique_ptr<TImpQuery> query;
    // If Connect throws, query stays null, so the next call tries to connect again.
    if (!query) {
        const QString dsn = QStringLiteral("backend_admin");
        // The admin source is registered before the connection that uses it, always with the
        // dbExpress kind, whatever the backend under test.
        DbTestEnv::Odbc().AddMariaDbDsn(dsn);
        connection = std::make_unique<DBConn>();
        if (!connection->Connect(MariaDbParameters(dsn, BDSqlConn), QString()))
            throw EDatabaseError(QStringLiteral("The MariaDB test server does not answer"));
        query = std::make_unique<TImpQuery>(connection.get(), true);
    }
    return *query;
}

void AdminCommand(const QString& sql)
{
    TImpQuery& q = MariaDbAdmin();
    q.GetSql() = QStringList{sql};
    q.ExecSQL();
}

} // namespace

std::vector<Backend> AllBackends()
{
    std::vector<Backend> all = LocalBackends();
    // The remote kind is added after the six local ones.
    all.push_back({"remote", BdWebData, Engine::Remote});
    return all;
}

std::vector<Backend> LocalBackends()
{
    return {
        {"sqlite_ado", BDAdo, Engine::Sqlite},           {"sqlite_dbexpress", BDSqlConn, Engine::Sqlite},
        {"sqlite_firedac", BDFireDac, Engine::Sqlite},   {"mariadb_ado", BDAdo, Engine::MariaDb},
        {"mariadb_dbexpress", BDSqlConn, Engine::MariaDb}, {"mariadb_firedac", BDFireDac, Engine::MariaDb},
    };
}

std::string BackendName(const testing::TestParamInfo<Backend>& info)
{
    return info.param.label;
}

BackendDatabase::BackendDatabase(const Backend& backend) : backend_(backend)
{
    DbTestEnv::Odbc(); // private ODBC files and registry hives first
    try {
        if (backend.engine == Engine::Sqlite)
            MakeSqlite();
        if (backend.engine == Engine::MariaDb)
            MakeMariaDb();
        if (backend.engine == Engine::Remote)
            MakeRemote();
        // A skip or failure from the Make step means no connection is attempted.
        if (skip_.isEmpty() && failure_.isEmpty())
            connection_ = Connect();
    } catch (const Exception& e) {
        failure_ = e.Message();
    }
}

BackendDatabase::~BackendDatabase()
{
    // This object's connection to the private database is closed before that database is dropped.
    connection_.reset();
    // The name is set only after the create succeeded, so a failed create leads to no drop.
    if (!mariaDbName_.isEmpty()) {
        try {
            AdminCommand(QStringLiteral("drop database ") + mariaDbName_);
        } catch (const Exception&) {
            // The server goes away with the test run anyway.
        }
    }
}

void BackendDatabase::MakeSqlite()
{
    const QString dsn = UniqueName(backend_.label);
    DbTestEnv::AddSqliteSource(dsn);
    parameters_.Alias = dsn;
    parameters_.Tipo = backend_.kind;
}

void BackendDatabase::MakeMariaDb()
{
    if (!OdbcIni::MariaDbAvailable()) {
        skip_ = QStringLiteral("no MariaDB test server (TOLVANE_MARIADB_HOST is not set)");
        return;
    }
    const QString name = UniqueName("tolvane_bk");
    // If this throws, mariaDbName_ stays empty and the constructor stores the message in failure_.
    AdminCommand(QStringLiteral("create database ") + name);
    mariaDbName_ = name;
    const QString dsn = UniqueName(backend_.label);
    DbTestEnv::Odbc().AddDsn(dsn, QLatin1String(OdbcIni::MariaDbDriver),
                             {{QStringLiteral("Server"), qEnvironmentVariable("TOLVANE_MARIADB_HOST")},
                              {QStringLiteral("Port"), qEnvironmentVariable("TOLVANE_MARIADB_PORT")},
                              {QStringLiteral("Database"), name}});
    parameters_ = MariaDbParameters(dsn, backend_.kind);
}

void BackendDatabase::MakeRemote()
{
    service_ = std::make_unique<RemoteService>(QStringList{});
    // A service that did not start is a failure, not a skip, so SetUp then fails the test.
    if (!service_->Started()) {
        failure_ = service_->Error();
        return;
    }
    host_ = service_->Url();
    parameters_.Alias = QStringLiteral("Stock");
    parameters_.Username = QStringLiteral("ana");
    parameters_.Password = QStringLiteral("secreto");
    parameters_.Tipo = BdWebData;
}

std::unique_ptr<DBConn> BackendDatabase::Connect() const
{
    auto connection = std::make_unique<DBConn>();
    // Only the remote kind has a host; the local kinds keep DBConn's default.
    if (!host_.isEmpty())
        connection->Host = host_;
    if (!connection->Connect(parameters_, QString()))
        throw EDatabaseError(QStringLiteral("Cannot connect to ") + parameters_.Alias);
    return connection;
}

int BackendDatabase::RequestCount() const
{
    return service_ ? static_cast<int>(service_->Requests().size()) : 0;
}

void BackendTest::SetUp()
{
    db = std::make_unique<BackendDatabase>(GetParam());
    // The skip reason is checked before the failure, since an engine that is not there leaves no
    // connection.
    if (!db->SkipReason().isEmpty())
        GTEST_SKIP() << db->SkipReason().toStdString();
    ASSERT_TRUE(db->Failure().isEmpty()) << db->Failure().toStdString();
    admin = std::make_unique<TImpQuery>(&db->Connection(), true);
}

void BackendTest::Run(TImpQuery& q, const QStringList& sql)
{
    q.GetSql() = sql;
    // Only the remote answer is checked; the local kinds raise on a failed statement instead.
    const QString answer = q.ExecSQL();
    if (db->Remote()) {
        EXPECT_TRUE(answer.startsWith(QStringLiteral("OK"))) << answer.toStdString() << " for "
                                                            << sql.join(u' ').toStdString();
    }
}

void BackendTest::Run(const QString& sql)
{
    // Closes any open result before the statement is replaced.
    admin->SetActive(false);
    Run(*admin, QStringList{sql});
}

QStringList BackendTest::Column(const QString& sql)
{
    admin->SetActive(false);
    admin->GetSql() = QStringList{sql};
    admin->SetActive(true);
    QStringList values;
    while (!admin->GetEof()) {
        const TField* field = admin->GetFields()[0];
        // NULL reads "<null>" so it cannot be mistaken for an empty text.
        values << (field->IsNull() ? QStringLiteral("<null>") : field->AsString());
        admin->Next();
    }
    admin->SetActive(false);
    return values;
}

bool BackendTest::Opens(const QString& sql)
{
    admin->SetActive(false);
    admin->GetSql() = QStringList{sql};
    try {
        admin->SetActive(true);
    } catch (const Exception&) {
        return false;
    }
    // A statement that opens but gives no columns counts as not opening.
    const bool hasColumns = admin->GetFields().Count() > 0;
    admin->SetActive(false);
    return hasColumns;
}
