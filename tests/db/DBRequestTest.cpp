/*
 * Checks the request object that wraps a database action in an XML document and posts it over
 * HTTP. The fixture points the registry at a private temporary directory and clears the proxy
 * variables before it builds the request, then puts the environment back afterwards. Create and
 * Send build a document through CreateRequest. Document spells out the exact bytes expected, so
 * the first tests compare action words, query encoding and name encoding byte for byte. The
 * service tests start a RemoteService over a SQLite schema, post through Execute, and check both
 * the answer text and the service's log of what arrived.
 */
#include "RemoteService.h"

#include "db/DBRequest.h"
#include "db/RemoteAnswer.h"
#include "platform/Classes.h"
#include "platform/FireDac.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"

#include <QJsonArray>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Gives the test data characters outside ASCII exactly, as a QString built from a UTF-16 literal.
QString U(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A loopback port that nobody listens on: bound by the system, then let go.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port stays zero from value-initialization, so bind lets the system pick a free loopback
    // port; getsockname reads that port back, and closing the socket leaves nothing listening on
    // it.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The exact bytes a created request should hold: five tags in this fixed order, each line ended by
// CRLF, and the values put in as given with no escaping.
QByteArray Document(const char* alias, const char* user, const char* password, const char* action,
                    const char* query)
{
    return QByteArray("<xml>\r\n<Alias>") + alias + "</Alias>\r\n<Username>" + user +
           "</Username>\r\n<Password>" + password + "</Password>\r\n<Action>" + action +
           "</Action>\r\n<Query>" + query + "</Query>\r\n</xml>\r\n";
}

// Every request object reads its proxy settings from a private registry and
// reaches loopback servers directly.
class DBRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        // The request object reads its proxy settings when it is constructed, so the registry
        // directory and the proxy variables are set before request_ is made on the last line.
        Set("TOLVANE_REGISTRY_DIR", home_.filePath("registry"));
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            Set(name, QString());
        request_ = std::make_unique<TDBRequest>();
    }

    void TearDown() override
    {
        // The request goes before the environment it was built under is put back.
        request_.reset();
        // Restoring in reverse means that if a name was saved twice, its earliest saved value is
        // the one left in place.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            // A null array marks a variable that was unset before the test, so it is unset again
            // rather than set empty.
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }

    TDBRequest& Request() { return *request_; }

    QByteArray Create(TDBAction action)
    {
        // Left null: CreateRequest makes the stream itself and hands it back through ms.
        std::unique_ptr<TMemoryStream> ms;
        Request().CreateRequest(action, ms);
        return ms->Bytes();
    }

private:
    void Set(const char* name, const QString& value)
    {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

    QTemporaryDir home_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
    std::unique_ptr<TDBRequest> request_;
};

TEST_F(DBRequestTest, ConnectOnANewRequestCarriesAnEmptyQuery)
{
    Request().Alias = "stock";
    Request().UserName = "sysdba";
    Request().Password = "masterkey";
    // A new request holds an empty Query, so the Query tag is empty and not one encoded blank
    // line.
    EXPECT_EQ(Create(DbConnect), Document("stock", "sysdba", "masterkey", "CONNECT", ""));
}

TEST_F(DBRequestTest, EachActionHasItsWord)
{
    Request().Query = QStringList{"x"};
    EXPECT_EQ(Create(DbActive), Document("", "", "", "ACTIVE", "x%0D%0A"));
    EXPECT_EQ(Create(DbExecSql), Document("", "", "", "EXECSQL", "x%0D%0A"));
    // An action value with no word still gives a full document, with an empty Action tag. Each
    // query line ends in an encoded CRLF, so {"x"} gives x%0D%0A.
    EXPECT_EQ(Create(static_cast<TDBAction>(7)), Document("", "", "", "", "x%0D%0A"));
}

TEST_F(DBRequestTest, QueryTextIsEncoded)
{
    // Traced from the expected values: ñ becomes the entity &#241;, which is then URL-encoded to
    // %26%23241%3B; $ goes the same way as &#036;. The euro sign and the soft hyphen go as UTF-8
    // bytes. Spaces become +, and the single quote stays as it is.
    const struct {
        QStringList lines;
        const char* encoded;
    } cases[] = {
        {{}, ""},
        {{"SELECT * FROM stock", U(u"WHERE nota = 'a\u00F1o $5'")},
         "SELECT+*+FROM+stock%0D%0AWHERE+nota+%3D+'a%26%23241%3Bo+%26%23036%3B5'%0D%0A"},
        {{U(u"x = '\u20AC'")}, "x+%3D+'%E2%82%AC'%0D%0A"},
        {{U(u"a\u00ADb")}, "a%C2%ADb%0D%0A"},
        {{"<&>"}, "%3C%26%3E%0D%0A"},
        {{"select 'first", "second'"}, "select+'first%0D%0Asecond'%0D%0A"},
        {{U(u"\u00A0\u00A1\u00FF\u00C1\u00E1")}, "%26%23160%3B%26%23161%3B%26%23255%3B%26%23193%3B%26%23225%3B%0D%0A"},
        {{"&#036;"}, "%26%23036%3B%0D%0A"},
        {{U(u"\u0141\u00F3d\u017A \u2713")}, "L%26%23243%3Bdz+%3F%0D%0A"},
        {{U(u"\u0081\u0160\u2122")}, "%C2%81%C5%A0%E2%84%A2%0D%0A"},
        {{QString("a") + QChar(0) + "b", "c"}, "a"},
        {{"", ""}, "%0D%0A%0D%0A"},
        {{"100% + 1; x?y:z/\"w\"#"}, "100%25+%2B+1%3B+x%3Fy%3Az%2F%22w%22%23%0D%0A"},
    };
    // Further cases: Ł and ź fall back to L and z, while ✓ becomes ?. U+0081, Š and ™ go as UTF-8.
    // Each empty line still adds %0D%0A. A NUL ends the whole query at once, so {"a\0b", "c"}
    // gives only a, with no CRLF.
    for (const auto& c : cases) {
        Request().Query = c.lines;
        EXPECT_EQ(Create(DbActive), Document("", "", "", "ACTIVE", c.encoded)) << c.encoded;
    }
}

TEST_F(DBRequestTest, NamesGoInUnescapedInTheAnsiCodePage)
{
    Request().Alias = "A&B";
    Request().UserName = U(u"Pe\u00F1a");
    Request().Password = U(u"<\u20AC\u2713>");
    // Names get neither escaping nor entities: & and < stay as they are, ñ becomes the byte F1 and
    // € the byte 80, and ✓, which has no byte there, becomes ?.
    EXPECT_EQ(Create(DbConnect), Document("A&B", "Pe\xF1" "a", "<\x80?>", "CONNECT", ""));
}

TEST_F(DBRequestTest, AnExistingStreamHoldsOnlyTheNewDocument)
{
    auto ms = std::make_unique<TMemoryStream>();
    ms->WriteBytes(QByteArray(500, 'z'));
    TMemoryStream* const given = ms.get();
    // The stream passed in is kept, not replaced: its 500 bytes are dropped and its position goes
    // back to 0, ready to be read from the start.
    Request().CreateRequest(DbConnect, ms);
    EXPECT_EQ(ms.get(), given);
    EXPECT_EQ(ms->Bytes(), Document("", "", "", "CONNECT", ""));
    EXPECT_EQ(ms->Position(), 0);

    TMemoryStream plain;
    plain.WriteBytes("older bytes");
    // The overload that takes a plain stream behaves the same way.
    Request().CreateRequest(DbExecSql, plain);
    EXPECT_EQ(plain.Bytes(), Document("", "", "", "EXECSQL", ""));
    EXPECT_EQ(plain.Position(), 0);
}

TEST_F(DBRequestTest, CreatingLeavesTheFieldsAsTheyWere)
{
    Request().Alias = "a";
    Request().Query = QStringList{"select $1"};
    // Encoding works apart from the fields: the $ that goes out as an entity stays a $ in Query.
    Create(DbActive);
    EXPECT_EQ(Request().Alias, "a");
    EXPECT_EQ(Request().Query, QStringList{"select $1"});
}

TEST_F(DBRequestTest, AProxySettingOfTheWrongTypeFailsTheConstruction)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Velmora\\Proxy", true));
        reg.WriteString("HOST", "proxy.example");
        reg.WriteString("PORT", "8080");
    }
    // The registry scope above has closed the key. With HOST and PORT stored as strings, the
    // constructor throws ERegistryException instead of building a request.
    EXPECT_THROW(TDBRequest(), ERegistryException);
}

// The service builds its answers from a SQLite file.
const QStringList Schema = {
    "CREATE TABLE stock (id INTEGER, nota VARCHAR(40), precio REAL, alta DATE)",
    "INSERT INTO stock VALUES (1, 'año $5', 12.5, '2024-01-31')",
    "INSERT INTO stock VALUES (2, 'x = ''€''', 0.25, '2023-12-01')",
};

class DBRequestServiceTest : public DBRequestTest {
protected:
    void SetUp() override
    {
        DBRequestTest::SetUp();
        // The global format settings are saved whole and given a day-first date with / before any
        // answer is parsed. TearDown restores them before the base TearDown runs.
        saved_ = FormatSettings();
        FormatSettings().ShortDateFormat = "dd/MM/yyyy";
        FormatSettings().DateSeparator = '/';
    }
    void TearDown() override
    {
        FormatSettings() = saved_;
        DBRequestTest::TearDown();
    }

    // Sends the action as a caller of the request object does.
    QString Send(TDBAction action, const QStringList& query = {})
    {
        // An empty list leaves Query as the last call set it, and later tests rely on this.
        if (!query.isEmpty())
            Request().Query = query;
        // Left null so that CreateRequest supplies the stream; Execute returns the answer body as
        // text.
        std::unique_ptr<TMemoryStream> ms;
        Request().CreateRequest(action, ms);
        return Request().Execute(*ms);
    }

private:
    TFormatSettings saved_;
};

TEST_F(DBRequestServiceTest, ConnectIsPostedAsTheDocumentBytes)
{
    // The service accepts only this alias, user and password. The right password answers Error 0
    // with status 200, and a wrong one answers Error 3.
    RemoteService service(Schema, {"--alias", "stock", "--user", "sysdba", "--password", "clave"});
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    Request().Alias = "stock";
    Request().UserName = "sysdba";
    Request().Password = "clave";
    EXPECT_EQ(Send(DbConnect), "<Answer><Error>0</Error></Answer>");
    EXPECT_EQ(Request().HttpStatus(), 200);
    Request().Password = "wrong";
    EXPECT_EQ(Send(DbConnect), "<Answer><Error>3</Error></Answer>");

    const QList<QJsonObject> log = service.Requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0]["path"].toString(), "/ws/wsdata.exe");
    // The log keeps each request's path and its body as hex, so the posted bytes can be compared
    // with Document exactly.
    EXPECT_EQ(QByteArray::fromHex(log[0]["body_hex"].toString().toLatin1()),
              Document("stock", "sysdba", "clave", "CONNECT", ""));
    QString contentType;
    // Headers are logged as [name, value] pairs, and the name is matched without regard to case.
    for (const QJsonValue& header : log[0]["headers"].toArray())
        if (header.toArray()[0].toString().compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = header.toArray()[1].toString();
    EXPECT_EQ(contentType, "text/xml;charset=ISO-8859-1");
}

TEST_F(DBRequestServiceTest, ActiveRowsArriveThroughTheEncoding)
{
    RemoteService service(Schema);
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    const QStringList sql = {"SELECT id, nota, precio, alta FROM stock",
                             U(u"WHERE nota IN ('a\u00F1o $5', 'x = ''\u20AC''') ORDER BY id")};
    const QString answer = Send(DbActive, sql);
    // The service's decoding of the posted query must give back the lines joined by CRLF with a
    // trailing CRLF, so entities and UTF-8 bytes make the round trip.
    EXPECT_EQ(service.Requests().value(0)["decoded_query"].toString(), sql.join("\r\n") + "\r\n");

    TFDMemTable table;
    ImpQuery::AddData(table, answer);
    ASSERT_EQ(table.RecordCount(), 2) << answer.toStdString();
    EXPECT_EQ(table.FieldByName("nota")->AsString(), U(u"a\u00F1o $5"));
    EXPECT_EQ(table.FieldByName("precio")->AsFloat(), 12.5);
    // alta arrives typed as a date, and it is read with SetUp's day-first format in force.
    EXPECT_EQ(table.FieldByName("alta")->DataType(), ftDate);
    EXPECT_EQ(table.FieldByName("alta")->AsDateTime(), DateTimeConv::FromQDate(QDate(2024, 1, 31)));
    table.Next();
    EXPECT_EQ(table.FieldByName("id")->AsInteger(), 2);
    EXPECT_EQ(table.FieldByName("nota")->AsString(), U(u"x = '\u20AC'"));
}

TEST_F(DBRequestServiceTest, TheServiceDecodesEveryCharacterTheCodePageHolds)
{
    RemoteService service(Schema);
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    QString ascii, latin;
    // CR and LF are left out because they would split the line. The ASCII range, the 0xA0..0xFF
    // range, characters whose code page bytes lie in 0x80..0x9F, and an empty last line each have
    // to decode back.
    for (char16_t c = 1; c < 0x80; ++c)
        if (c != u'\r' && c != u'\n')
            ascii += QChar(c);
    for (char16_t c = 0xA0; c <= 0xFF; ++c)
        latin += QChar(c);
    const QStringList lines = {ascii, latin, U(u"\u20AC\u201A\u0192\u2026\u0160\u017E\u0178"), ""};
    Send(DbExecSql, lines);
    EXPECT_EQ(service.Requests().value(0)["decoded_query"].toString(), lines.join("\r\n") + "\r\n");
}

TEST_F(DBRequestServiceTest, ExecSqlAnswerComesBackAsText)
{
    RemoteService service(Schema);
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    // ExecSql answers in plain text: OK with the count of rows changed, or ERROR with the engine's
    // message.
    EXPECT_EQ(Send(DbExecSql, {U(u"UPDATE stock SET nota = 'Pe\u00F1a' WHERE id = 2")}), "OK 1");
    EXPECT_EQ(Send(DbExecSql, {"UPDATE nowhere SET a = 1"}), "ERROR no such table: nowhere");

    TFDMemTable table;
    ImpQuery::AddData(table, Send(DbActive, {"SELECT nota FROM stock WHERE id = 2"}));
    EXPECT_EQ(table.FieldByName("nota")->AsString(), U(u"Pe\u00F1a"));

    // A later sign-in carries the last query sent through the same object.
    Send(DbConnect);
    // Send(DbConnect) passes no query, so Query keeps the SELECT from the last call, and the log
    // shows it still URL-encoded.
    EXPECT_EQ(service.Requests().last()["Query"].toString(), "SELECT+nota+FROM+stock+WHERE+id+%3D+2%0D%0A");
}

TEST_F(DBRequestServiceTest, AnActiveStatementWithoutRowsGivesAnEmptyTable)
{
    RemoteService service(Schema);
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    TFDMemTable table;
    // An UPDATE sent as Active returns no rows. AddData still opens the table, at its end and with
    // no fields, and only one request is made.
    ImpQuery::AddData(table, Send(DbActive, {"UPDATE stock SET precio = 1 WHERE id = 1"}));
    EXPECT_TRUE(table.Active());
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.Fields().Count(), 0);
    EXPECT_EQ(service.Requests().size(), 1);
}

TEST_F(DBRequestServiceTest, NamesWithUndefinedCodePageBytesSignIn)
{
    // 0x81 is one of the bytes Windows-1252 leaves undefined; it stands for U+0081.
    const QString alias = U(u"st\u0081ock");
    RemoteService service(Schema, {"--alias", alias});
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    Request().Alias = alias;
    // Sign-in succeeds only if the service reads the posted byte back as exactly U+0081.
    EXPECT_EQ(Send(DbConnect), "<Answer><Error>0</Error></Answer>");
    EXPECT_EQ(service.Requests().value(0)["Alias"].toString(), alias);
}

TEST_F(DBRequestServiceTest, AnErrorPageIsTheAnswer)
{
    QTemporaryDir dir;
    QFile page(dir.filePath("404.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>No est\xE1 aqu\xED<br></body></html>");
    page.close();
    RemoteService service(Schema, {"--status", "404", "--page", page.fileName()});
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    // The page is written in Latin-1 bytes. Execute returns it decoded as the answer, with status
    // 404, and raises nothing; only AddData rejects the HTML.
    EXPECT_EQ(Send(DbExecSql, {"DELETE FROM stock"}), U(u"<html><body>No est\u00E1 aqu\u00ED<br></body></html>"));
    EXPECT_EQ(Request().HttpStatus(), 404);
    TFDMemTable table;
    EXPECT_THROW(ImpQuery::AddData(table, Send(DbActive, {"SELECT * FROM stock"})), EXMLDocError);
}

TEST_F(DBRequestServiceTest, ExecuteSendsTheStreamFromItsStart)
{
    RemoteService service(Schema);
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    std::unique_ptr<TMemoryStream> ms;
    Request().CreateRequest(DbConnect, ms);
    // With the position moved to the end, the logged body still equals every byte of the stream.
    ms->SetPosition(ms->Size());
    EXPECT_EQ(Request().Execute(*ms), "<Answer><Error>0</Error></Answer>");
    EXPECT_EQ(QByteArray::fromHex(service.Requests().value(0)["body_hex"].toString().toLatin1()),
              ms->Bytes());
}

TEST_F(DBRequestServiceTest, TheSessionCookieIsSentBack)
{
    RemoteService service(Schema, {"--set-cookie", "sesion=abc123; Path=/"});
    ASSERT_TRUE(service.Started()) << service.Error().toStdString();
    Request().Host = service.Url();
    // The first answer sets a cookie. The second request must carry exactly one Cookie header
    // holding the name and value, without the Path attribute.
    Send(DbConnect);
    Send(DbActive, {"SELECT id FROM stock"});
    const QList<QJsonObject> log = service.Requests();
    ASSERT_EQ(log.size(), 2);
    QStringList cookies;
    for (const QJsonValue& header : log[1]["headers"].toArray())
        if (header.toArray()[0].toString().compare("Cookie", Qt::CaseInsensitive) == 0)
            cookies << header.toArray()[1].toString();
    EXPECT_EQ(cookies, QStringList{"sesion=abc123"});
}

TEST_F(DBRequestServiceTest, AnUnreachableServiceRaises)
{
    Request().Host = QString("http://127.0.0.1:%1/ws/wsdata.exe").arg(ClosedPort());
    // No response arrives from a port with no listener, so EHttpError is raised and HttpStatus
    // stays 0.
    EXPECT_THROW(Send(DbConnect), EHttpError);
    EXPECT_EQ(Request().HttpStatus(), 0);
}

} // namespace
