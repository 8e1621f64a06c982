// The remote access kind against the test service on loopback.
#include "db/DBRequest.h"
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "tests/db/DbTestEnv.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// One service process with its database, request log and port.
class Service {
public:
    explicit Service(const QStringList& extra = {})
    {
        DbTestEnv::Odbc(); // the registry directory for the HTTP client
        const QString portFile = dir_.filePath(QStringLiteral("port"));
        process_.start(QStringLiteral("python3"),
                       QStringList{QStringLiteral(TOLVANE_SOURCE_DIR "/tests/support/servers/remote_db_service.py"),
                                   QStringLiteral("--db"), dir_.filePath(QStringLiteral("remote.db")),
                                   QStringLiteral("--log"), LogPath(), QStringLiteral("--port-file"), portFile,
                                   QStringLiteral("--alias"), QStringLiteral("Stock"), QStringLiteral("--user"),
                                   QStringLiteral("ana"), QStringLiteral("--password"), QStringLiteral("secreto")}
                           + extra);
        // Wait until the service has written its port: it is ready then.
        for (int i = 0; i < 1000 && !QFile::exists(portFile); ++i)
            QThread::msleep(10);
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly))
            port_ = file.readAll().trimmed().toInt();
    }

    ~Service()
    {
        process_.kill();
        process_.waitForFinished();
    }

    bool Ready() const { return port_ > 0; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/ws/wsdata.exe").arg(port_); }
    QString LogPath() const { return dir_.filePath(QStringLiteral("requests.jsonl")); }
    QString Dir() const { return dir_.path(); }

    // The requests received, oldest first.
    QList<QJsonObject> Requests() const
    {
        QList<QJsonObject> requests;
        QFile file(LogPath());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    requests << QJsonDocument::fromJson(line).object();
            }
        }
        return requests;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

TDBParameters Remote(const QString& password = QStringLiteral("secreto"))
{
    TDBParameters p;
    p.Alias = QStringLiteral("Stock");
    p.Username = QStringLiteral("ana");
    p.Password = password;
    p.Tipo = BdWebData;
    return p;
}

class RemoteKindTest : public testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_unique<Service>();
        ASSERT_TRUE(service->Ready());
        connection.Host = service->Url();
    }

    void Exec(TImpQuery& q, const QString& sql)
    {
        q.GetSql() = QStringList{sql};
        EXPECT_TRUE(q.ExecSQL().startsWith(QStringLiteral("OK"))) << sql.toStdString();
    }

    std::unique_ptr<Service> service;
    DBConn connection;
};

TEST_F(RemoteKindTest, SignInAcceptedOrRefused)
{
    const struct {
        const char* password;
        bool accepted;
    } cases[] = {{"secreto", true}, {"otra", false}, {"secreto", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(connection.Connect(Remote(QString::fromLatin1(c.password)), QStringLiteral("any name")),
                  c.accepted)
            << c.password;
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(connection.Request->Password, QString::fromLatin1(c.password));
        EXPECT_EQ(connection.Request->Host, service->Url());
    }
    const QList<QJsonObject> requests = service->Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(0).value(QStringLiteral("Action")).toString(), QStringLiteral("CONNECT"));
    EXPECT_EQ(requests.at(0).value(QStringLiteral("Query")).toString(), QString());
}

TEST_F(RemoteKindTest, RowsOfAQueryAndAnswersOfCommands)
{
    ASSERT_TRUE(connection.Connect(Remote(), QString()));
    TImpQuery q(&connection, true);
    Exec(q, QStringLiteral("create table items (id integer, name varchar(20), price real)"));
    Exec(q, QStringLiteral("insert into items values (1, 'tornillo', 1.5)"));
    Exec(q, QStringLiteral("insert into items values (2, 'tuerca', 0.25)"));
    Exec(q, QStringLiteral("insert into items values (3, 'arandela', 0.1)"));
    q.GetSql() = QStringList{QStringLiteral("insert into nowhere values (1)")};
    EXPECT_TRUE(q.ExecSQL().startsWith(QStringLiteral("ERROR"))) << "the service's answer as it came";

    q.GetSql() = QStringList{QStringLiteral("select id, name, price from items"),
                             QStringLiteral("where id >= :desde order by id")};
    q.ParamByName(QStringLiteral("DESDE"), QStringLiteral("2"));
    q.SetActive(true);
    ASSERT_TRUE(q.GetActive());
    QStringList names;
    double total = 0;
    while (!q.GetEof()) {
        names << q.FieldByName(QStringLiteral("name"))->AsString();
        total += q.FieldByName(QStringLiteral("price"))->AsFloat();
        q.Next();
    }
    EXPECT_EQ(names, QStringList({"tuerca", "arandela"}));
    EXPECT_DOUBLE_EQ(total, 0.35);
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);

    q.SetActive(false);
    EXPECT_FALSE(q.GetActive());
    EXPECT_TRUE(q.GetParameters().isEmpty());
}

TEST_F(RemoteKindTest, QueriesShareTheConnectionsQueryList)
{
    ASSERT_TRUE(connection.Connect(Remote(), QString()));
    TImpQuery first(&connection, true);
    TImpQuery second(&connection, true);
    Exec(first, QStringLiteral("create table t (a integer)"));

    first.GetSql() = QStringList{QStringLiteral("select a"), QStringLiteral("from t")};
    first.SetActive(true);
    EXPECT_TRUE(first.GetEof());
    EXPECT_EQ(connection.Request->Query, first.GetSql());

    second.GetSql() = QStringList{QStringLiteral("insert into t values (5)")};
    EXPECT_EQ(second.ExecSQL(), QStringLiteral("OK 1"));
    EXPECT_EQ(connection.Request->Query, second.GetSql());

    // A later sign-in carries the lines of the last request.
    ASSERT_TRUE(connection.Connect(Remote(), QString()));
    const QJsonObject last = service->Requests().last();
    EXPECT_EQ(last.value(QStringLiteral("Action")).toString(), QStringLiteral("CONNECT"));
    EXPECT_EQ(last.value(QStringLiteral("decoded_query")).toString(), QStringLiteral("insert into t values (5)\r\n"));

    first.SetActive(false);
    first.SetActive(true);
    ASSERT_FALSE(first.GetEof());
    EXPECT_EQ(first.FieldByName(QStringLiteral("a"))->AsInteger(), 5);
}

TEST(RemoteErrorPageTest, PageInsteadOfAnswer)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body>Not found");
    file.close();
    Service service({QStringLiteral("--page"), page, QStringLiteral("--status"), QStringLiteral("404")});
    ASSERT_TRUE(service.Ready());

    DBConn c;
    c.Host = service.Url();
    EXPECT_THROW(c.Connect(Remote(), QString()), EXMLDocError);
    TImpQuery q(&c, true);
    q.GetSql() = QStringList{QStringLiteral("delete from t")};
    EXPECT_EQ(q.ExecSQL(), QStringLiteral("<html><body>Not found"));
    q.GetSql() = QStringList{QStringLiteral("select 1")};
    EXPECT_THROW(q.SetActive(true), EXMLDocError);
}

} // namespace
