// The remote access kind against the test service on loopback.
#include "db/DBRequest.h"
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "tests/db/DbTestEnv.h"
#include "tests/db/RemoteService.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Arguments given to the test service: the alias, user and password it accepts at sign-in.
// Remote() sends the same values by default.
const QStringList Credentials{QStringLiteral("--alias"), QStringLiteral("Stock"), QStringLiteral("--user"),
                               QStringLiteral("ana"), QStringLiteral("--password"), QStringLiteral("secreto")};

// Connection parameters for the remote kind, BdWebData. Only the password can vary, so a different
// value gives a sign-in the service refuses.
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
    // Starts a fresh service for each test and points the connection's Host at its URL, so every
    // Connect and query goes to that service. If it failed to start, the ASSERT stops the test and
    // reports why.
    void SetUp() override
    {
        DbTestEnv::Odbc();
        service = std::make_unique<RemoteService>(QStringList(), Credentials);
        ASSERT_TRUE(service->Started()) << service->Error().toStdString();
        connection.Host = service->Url();
    }

    // ExecSQL returns the service's answer as text rather than raising. A successful command's
    // answer starts with "OK".
    void Exec(TImpQuery& q, const QString& sql)
    {
        q.GetSql() = QStringList{sql};
        EXPECT_TRUE(q.ExecSQL().startsWith(QStringLiteral("OK"))) << sql.toStdString();
    }

    std::unique_ptr<RemoteService> service;
    // The connection every query in a test shares. Its Host is set in SetUp.
    DBConn connection;
};

TEST_F(RemoteKindTest, SignInAcceptedOrRefused)
{
    // Three sign-ins in turn: the refused middle one does not stop the third from being accepted.
    // Connect reports acceptance, yet IsConnected stays false for this kind. The connection's
    // Request keeps the last password and host either way.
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
    // The service logs one request per sign-in. The first has Action CONNECT and an empty Query.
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
    // A failing command does not raise. ExecSQL returns the service's text, which starts with
    // "ERROR".
    q.GetSql() = QStringList{QStringLiteral("insert into nowhere values (1)")};
    EXPECT_TRUE(q.ExecSQL().startsWith(QStringLiteral("ERROR"))) << "the service's answer as it came";

    q.GetSql() = QStringList{QStringLiteral("select id, name, price from items"),
                             QStringLiteral("where id >= :desde order by id")};
    // The parameter is named "DESDE" while the text says ":desde", so names are matched ignoring
    // case. With the value 2, rows 2 and 3 come back, and their prices sum to 0.25 + 0.1 = 0.35.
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
    // Last goes back to id 3 after reading to the end, so the loaded answer can be moved in either
    // direction.
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);

    // Closing also clears the query's parameter list.
    q.SetActive(false);
    EXPECT_FALSE(q.GetActive());
    EXPECT_TRUE(q.GetParameters().isEmpty());
}

TEST_F(RemoteKindTest, AQueryTheServiceRefusesRaisesItsMessage)
{
    ASSERT_TRUE(connection.Connect(Remote(), QString()));
    TImpQuery q(&connection, true);
    Exec(q, QStringLiteral("create table t (a integer)"));
    Exec(q, QStringLiteral("insert into t values (5)"));
    q.GetSql() = QStringList{QStringLiteral("select a from t")};
    // The first open succeeds; closing and then opening a new text that the service refuses raises
    // EDatabaseError carrying the service's own message.
    q.SetActive(true);

    q.SetActive(false);
    q.GetSql() = QStringList{QStringLiteral("SELECT nope FROM nowhere")};
    try {
        q.SetActive(true);
        ADD_FAILURE() << "the refusal opened as a result";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("no such table: nowhere"));
    }
    EXPECT_FALSE(q.GetActive());
    // The refused open was sent as an ACTIVE request. Opening the earlier text again afterward
    // works, so the refusal did not leave the query unusable.
    EXPECT_EQ(service->Requests().last().value(QStringLiteral("Action")).toString(), QStringLiteral("ACTIVE"));

    q.GetSql() = QStringList{QStringLiteral("select a from t")};
    q.SetActive(true);
    ASSERT_FALSE(q.GetEof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("a"))->AsInteger(), 5);
}

// Opened again on a new text without closing first: when the service refuses
// it, nothing of the earlier answer may be read as the new query's rows.
TEST_F(RemoteKindTest, ARefusalLeavesNoRowsOfTheAnswerBefore)
{
    ASSERT_TRUE(connection.Connect(Remote(), QString()));
    TImpQuery q(&connection, true);
    Exec(q, QStringLiteral("create table t (a integer)"));
    Exec(q, QStringLiteral("insert into t values (5)"));
    Exec(q, QStringLiteral("insert into t values (6)"));
    q.GetSql() = QStringList{QStringLiteral("select a from t")};
    q.SetActive(true);
    ASSERT_EQ(q.GetRecordCount(), 2);

    // The query is still open when the new text is set, and SetActive(true) sends it anyway. The
    // service receives the lines, each ended by CRLF.
    q.GetSql() = QStringList{QStringLiteral("select a from nowhere")};
    EXPECT_THROW(q.SetActive(true), EDatabaseError);
    EXPECT_EQ(service->Requests().last().value(QStringLiteral("decoded_query")).toString(),
              QStringLiteral("select a from nowhere\r\n"));
    EXPECT_FALSE(q.GetActive());
    // After the refusal the query is closed, counts 0 rows and is at Eof, and reading a field
    // raises. Nothing of the earlier two-row answer can be read.
    EXPECT_EQ(q.GetRecordCount(), 0);
    EXPECT_TRUE(q.GetEof());
    EXPECT_THROW(q.FieldByName(QStringLiteral("a"))->AsInteger(), EDatabaseError);
}

TEST_F(RemoteKindTest, QueriesShareTheConnectionsQueryList)
{
    // Both queries write their lines into the connection's Request, so it holds the text of
    // whichever query ran last.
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
    // The sign-in is a CONNECT request that still carries the insert text left in the shared
    // Request.
    const QJsonObject last = service->Requests().last();
    EXPECT_EQ(last.value(QStringLiteral("Action")).toString(), QStringLiteral("CONNECT"));
    EXPECT_EQ(last.value(QStringLiteral("decoded_query")).toString(), QStringLiteral("insert into t values (5)\r\n"));

    // Opening again sends a new request, so the first query now sees the row that the second one
    // inserted.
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
    DbTestEnv::Odbc();
    // This service answers every request with the HTML page and status 404.
    RemoteService service(QStringList(), Credentials + QStringList{QStringLiteral("--page"), page,
                                                                   QStringLiteral("--status"), QStringLiteral("404")});
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();

    DBConn c;
    c.Host = service.Url();
    // Connect raises EXMLDocError because the page is not XML. ExecSQL returns the page text
    // without parsing it, while opening a query tries to parse it and raises.
    EXPECT_THROW(c.Connect(Remote(), QString()), EXMLDocError);
    TImpQuery q(&c, true);
    q.GetSql() = QStringList{QStringLiteral("delete from t")};
    EXPECT_EQ(q.ExecSQL(), QStringLiteral("<html><body>Not found"));
    q.GetSql() = QStringList{QStringLiteral("select 1")};
    EXPECT_THROW(q.SetActive(true), EXMLDocError);
}

TEST(RemoteSignInAnswerTest, OnlyANonZeroErrorRefuses)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("answer.xml"));
    // Started with only --page, the service sends that file's content as every answer, so each
    // case rewrites the file before signing in.
    RemoteService service(QStringList(), {QStringLiteral("--page"), page});
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    const struct {
        const char* answer;
        bool accepted;
    } cases[] = {
        {"<Answer><Error>0</Error></Answer>", true},
        {"<Answer><Error></Error></Answer>", true},
        {"<Answer><Message>hola</Message></Answer>", true},
        {"<Otro><error>0</error></Otro>", true},
        {"<Answer><Error>3</Error></Answer>", false},
        {"<Answer><Error>-1</Error></Answer>", false},
        {"<Answer><error>7</error></Answer>", false},
    };
    DBConn c;
    c.Host = service.Url();
    for (const auto& k : cases) {
        QFile file(page);
        // Truncate keeps a shorter answer from leaving the tail of the previous one in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(k.answer);
        file.close();
        // Only a non-zero Error refuses the sign-in. Zero, empty, missing, or under a root with
        // another name are all accepted, and the Error element is found in any letter case.
        EXPECT_EQ(c.Connect(Remote(), QString()), k.accepted) << k.answer;
    }
    QFile empty(page);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    // An empty file is not XML, so Connect raises instead of returning false.
    EXPECT_THROW(c.Connect(Remote(), QString()), EXMLDocError);
}

} // namespace
