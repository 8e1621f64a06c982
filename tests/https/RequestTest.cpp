// What the client sends and how it reads the answers, against a server that
// records every request.
#include "ClientFixture.h"

#include "https/HttpsClient.h"
#include "platform/Exceptions.h"

namespace {

class RequestTest : public ClientFixture {
protected:
    // A fresh server for each test, so every test sees only its own requests.
    Loopback::RecordingServer server;
};

QByteArray Hex(const char* hex)
{
    // Two hex digits per byte, so "0001ff00fe" gives five bytes.
    return QByteArray::fromHex(hex);
}

TEST_F(RequestTest, EveryRequestIsHttp11WithKeepAliveAndTheXmlContentType)
{
    THttpsClient client;
    client.Get(server.Url("/plain"));
    client.Post(server.Url("/post"), QStringLiteral("x"));
    // A GET and a POST are both checked against the same header rules.
    for (const Loopback::RecordedRequest& r : server.Requests()) {
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(r.Header("Connection"), "Keep-Alive") << r.method.toStdString();
        EXPECT_EQ(r.Header("Content-Type"), "text/xml;charset=ISO-8859-1") << r.method.toStdString();
        // With no Expect header, a POST body is sent without waiting for a 100 Continue answer.
        EXPECT_FALSE(r.HasHeader("Expect"));
        EXPECT_FALSE(r.HasHeader("Via")); // no proxy in the registry
    }
}

TEST_F(RequestTest, SoapActionThenCustomHeadersFollowTheComponentsOwn)
{
    THttpsClient client;
    client.SoapAction = QStringLiteral("SOAPAction: \"urn:stock#Query\"");
    client.CustomHeaders = {QStringLiteral("X-First: 1"), QStringLiteral("X-Second: 2")};
    client.Get(server.Url("/soap"));
    client.Post(server.Url("/soap"), QStringLiteral("<a/>"));
    for (const Loopback::RecordedRequest& r : server.Requests()) {
        const QStringList lines = r.HeaderLines();
        // The component's own headers come before SOAPAction, and the custom lines follow it
        // directly in the order given.
        const qsizetype soap = lines.indexOf("SOAPAction: \"urn:stock#Query\"");
        ASSERT_GE(soap, 0) << lines.join('|').toStdString();
        EXPECT_EQ(lines.mid(soap + 1, 2), (QStringList{"X-First: 1", "X-Second: 2"}));
        EXPECT_LT(lines.indexOf("Host: 127.0.0.1:" + QString::number(server.Port())), soap);
        EXPECT_LT(lines.indexOf("Connection: Keep-Alive"), soap);
        EXPECT_LT(lines.indexOf("Content-Type: text/xml;charset=ISO-8859-1"), soap);
    }
}

// Lines that libcurl would otherwise read as its own instructions: "Name:" alone
// means "leave this header out", and a line naming a header it makes itself
// (Accept) takes that header's place.
TEST_F(RequestTest, CustomLinesAreSentAsGivenAfterTheComponentsOwn)
{
    const QString host = "Host: 127.0.0.1:" + QString::number(server.Port());
    const struct {
        QString soapAction;
        QStringList custom;
        QStringList sent; // the lines after Content-Type, as the server received them
    } cases[] = {
        {"", {"X-Empty:"}, {"X-Empty: "}},
        {"", {"X-Empty:   ", "X-Next: 1"}, {"X-Empty: ", "X-Next: 1"}},
        {"SOAPAction:", {}, {"SOAPAction: "}},
        {"", {"Accept: text/plain"}, {"Accept: text/plain"}},
        {"", {"accept:", "Connection: close"}, {"accept: ", "Connection: close"}},
    };
    for (const auto& c : cases) {
        const std::string label = (c.soapAction + '|' + c.custom.join('|')).toStdString();
        THttpsClient client;
        client.SoapAction = c.soapAction;
        client.CustomHeaders = c.custom;
        client.Get(server.Url("/custom"));
        client.Post(server.Url("/custom"), QStringLiteral("<a/>"));
        // The server keeps everything from earlier cases, so only the last two requests, this
        // case's GET and POST, are checked.
        for (const Loopback::RecordedRequest& r : server.Requests().mid(server.Requests().size() - 2)) {
            const QStringList lines = r.HeaderLines();
            const QStringList own = {host, "Accept: */*", "Connection: Keep-Alive",
                                     "Content-Type: text/xml;charset=ISO-8859-1"};
            EXPECT_EQ(lines.mid(0, own.size()), own) << label << ' ' << r.method.toStdString();
            QStringList after = lines.mid(own.size());
            // Content-Length appears only on the POST, so it is removed to let both requests match
            // one list.
            after.removeIf([](const QString& line) { return line.startsWith("Content-Length:"); });
            EXPECT_EQ(after, c.sent) << label << ' ' << r.method.toStdString();
        }
    }
}

TEST_F(RequestTest, WithoutSoapActionOrCustomHeadersOnlyTheComponentsOwnAreSent)
{
    THttpsClient client;
    client.Get(server.Url("/own"));
    // A GET with nothing set sends exactly these four headers, in this order.
    EXPECT_EQ(server.Last().HeaderLines(),
              (QStringList{"Host: 127.0.0.1:" + QString::number(server.Port()), "Accept: */*",
                           "Connection: Keep-Alive", "Content-Type: text/xml;charset=ISO-8859-1"}));
}

// The case name, a function that posts to the given URL and returns the client's answer, and the
// exact bytes the server must receive.
struct PostCase {
    const char* name;
    std::function<QString(THttpsClient&, const QString&)> post;
    QByteArray body;
};

class PostBodyTest : public RequestTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(PostBodyTest, BodyBytesAreExact)
{
    THttpsClient client;
    EXPECT_EQ(GetParam().post(client, server.Url("/body?body=ok")), "ok");
    EXPECT_EQ(client.httpRes, 200);
    const Loopback::RecordedRequest r = server.Last();
    EXPECT_EQ(r.method, "POST");
    // Comparing space-separated hex gives a readable byte-by-byte failure message.
    EXPECT_EQ(r.body.toHex(' '), GetParam().body.toHex(' '));
    // Content-Length must equal the exact byte count, including 0 for an empty body.
    EXPECT_EQ(r.Header("Content-Length").toInt(), GetParam().body.size());
}

QString PostStream(THttpsClient& c, const QString& url, const QByteArray& bytes, qint64 from)
{
    // The stream is filled, then moved to from; Post must send only the bytes from there to the
    // end. Five bytes from position 2 send the last three.
    TMemoryStream stream;
    stream.WriteBytes(bytes);
    stream.SetPosition(from);
    return c.Post(url, stream);
}

// A QString body goes as UTF-8. A QStringList goes in the ANSI code page, with CRLF after every
// line, including the last: "ñ" becomes the single byte F1, "€" the byte 80, and a character
// outside the code page becomes "?". Empty strings and empty lists send no bytes.
INSTANTIATE_TEST_SUITE_P(
    Posts, PostBodyTest,
    ::testing::Values(
        PostCase{"StringAsUtf8", [](THttpsClient& c, const QString& u) { return c.Post(u, QStringLiteral("año")); },
                 Hex("61c3b16f")},
        PostCase{"EmptyString", [](THttpsClient& c, const QString& u) { return c.Post(u, QString()); }, QByteArray()},
        PostCase{"ListInAnsiWithCrLf",
                 [](THttpsClient& c, const QString& u) { return c.Post(u, QStringList{QStringLiteral("año")}); },
                 Hex("61f16f0d0a")},
        PostCase{"ListLinesInOrder",
                 [](THttpsClient& c, const QString& u) {
                     // The empty middle element becomes a bare CRLF between the other two lines.
                     return c.Post(u, QStringList{QStringLiteral("<xml>"), QString(), QStringLiteral("€5")});
                 },
                 QByteArray("<xml>\r\n\r\n\x80" "5\r\n")},
        PostCase{"ListCharacterOutsideTheCodePage",
                 [](THttpsClient& c, const QString& u) { return c.Post(u, QStringList{QStringLiteral("✓")}); },
                 QByteArray("?\r\n")},
        PostCase{"EmptyList", [](THttpsClient& c, const QString& u) { return c.Post(u, QStringList()); }, QByteArray()},
        PostCase{"StreamFromItsPosition",
                 [](THttpsClient& c, const QString& u) { return PostStream(c, u, Hex("0001ff00fe"), 2); },
                 Hex("ff00fe")},
        PostCase{"StreamAtItsEnd",
                 [](THttpsClient& c, const QString& u) { return PostStream(c, u, "abc", 3); }, QByteArray()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestTest, PostedStreamStaysTheCallersAndIsReadToItsEnd)
{
    // Post reads the caller's stream to its end but leaves the stream and its contents with the
    // caller.
    THttpsClient client;
    TMemoryStream stream;
    stream.WriteBytes("hello");
    stream.SetPosition(0);
    client.Post(server.Url("/keep"), stream);
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Bytes(), "hello");
}

struct DecodeCase {
    const char* hex;
    QString text;
};

class ResponseDecodingTest : public RequestTest, public ::testing::WithParamInterface<DecodeCase> {};

// Response bytes are decoded in the same code page for GET and POST. The UTF-8 bytes "c3b1"
// therefore come back as two characters, and an empty body as a null string.
TEST_P(ResponseDecodingTest, BodyIsReadInTheAnsiCodePage)
{
    THttpsClient client;
    const QString url = server.Url(QStringLiteral("/decode?bodyhex=") + GetParam().hex);
    EXPECT_EQ(client.Get(url), GetParam().text);
    EXPECT_EQ(client.Post(url, QStringLiteral("x")), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ResponseDecodingTest,
                         ::testing::Values(DecodeCase{"61f16f", QStringLiteral("año")},
                                           DecodeCase{"80", QStringLiteral("€")},
                                           DecodeCase{"c3b1", QStringLiteral("Ã±")},
                                           DecodeCase{"", QString()}));

// Error statuses do not raise. The body comes back as text, and httpRes holds the status. %20 in
// the query becomes a space in the body.
TEST_F(RequestTest, ServerErrorBodyIsReturnedWithItsStatus)
{
    THttpsClient client;
    const QString url = server.Url("/fail?status=500&body=database%20down");
    EXPECT_EQ(client.Post(url, QStringLiteral("<xml/>")), "database down");
    EXPECT_EQ(client.httpRes, 500);
    EXPECT_EQ(client.Get(url), "database down");
    EXPECT_EQ(client.httpRes, 500);
    EXPECT_EQ(client.Get(server.Url("/missing?status=404&body=no")), "no");
    EXPECT_EQ(client.httpRes, 404);
}

// The answer replaces the old, longer content instead of overwriting its start. The stream is
// rewound to 0, and the decoded text is also returned.
TEST_F(RequestTest, GetIntoMemoryStreamReplacesItsContent)
{
    THttpsClient client;
    TMemoryStream ms;
    ms.WriteBytes("older and longer content");
    EXPECT_EQ(client.Get(server.Url("/ms?bodyhex=61f16f"), ms), QStringLiteral("año"));
    EXPECT_EQ(ms.Bytes(), Hex("61f16f"));
    EXPECT_EQ(ms.Position(), 0);
}

// If the response stream were not emptied first, the third call, whose answer has no body, would
// return the leftover "two".
TEST_F(RequestTest, EveryRequestEmptiesTheResponseStreamFirst)
{
    THttpsClient client;
    EXPECT_EQ(client.Get(server.Url("/a?body=first%20and%20long")), "first and long");
    EXPECT_EQ(client.Post(server.Url("/b?body=two"), QStringLiteral("x")), "two");
    EXPECT_EQ(client.Get(server.Url("/c")), QString());
}

TEST_F(RequestTest, GetStreamHandsOutAFreshStreamEachTime)
{
    THttpsClient client;
    // GetStream returns the client's response stream, rewound to 0 and holding the answer.
    TStream* first = client.GetStream(server.Url("/s1?body=one"));
    EXPECT_EQ(first->Position(), 0);
    EXPECT_EQ(first->ReadRemaining(), "one");
    // The stream is the client's response stream: the next Get empties and refills it.
    client.Get(server.Url("/between?body=two"));
    first->SetPosition(0);
    EXPECT_EQ(first->ReadRemaining(), "two");

    TStream* second = client.GetStream(server.Url("/s2?body=three"));
    EXPECT_EQ(second->Position(), 0);
    EXPECT_EQ(second->ReadRemaining(), "three");
    EXPECT_EQ(client.httpRes, 200);
    // The new stream is also where later answers go.
    EXPECT_EQ(client.Post(server.Url("/after?body=four"), QStringLiteral("x")), "four");
    second->SetPosition(0);
    EXPECT_EQ(second->ReadRemaining(), "four");
}

// Two cookies are set through setcookie query parameters on a POST, then must go out on a GET and
// on a PostFile.
TEST_F(RequestTest, CookiesSetByOneAnswerAreSentOnTheNext)
{
    THttpsClient client;
    client.Post(server.Url("/login?setcookie=sid%3Dabc123&setcookie=lang%3Des"), QStringLiteral("x"));
    client.Get(server.Url("/next"));
    auto file = std::make_unique<TMemoryStream>();
    client.PostFile(server.Url("/upload"), std::move(file), QStringLiteral("a.txt"));

    const QList<Loopback::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].cookies.isEmpty());
    const QList<QPair<QString, QString>> expected = {{"sid", "abc123"}, {"lang", "es"}};
    // The log's cookie order is not fixed, so both lists are sorted before comparing.
    for (int i : {1, 2}) {
        QList<QPair<QString, QString>> got = requests[i].cookies;
        std::sort(got.begin(), got.end());
        QList<QPair<QString, QString>> want = expected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << i;
    }

    THttpsClient other; // cookies belong to the client that received them
    other.Get(server.Url("/stranger"));
    EXPECT_TRUE(server.Last().cookies.isEmpty());
}

// peer is the client's port, so the same value on all three requests shows that one Keep-Alive
// connection was reused.
TEST_F(RequestTest, RequestsOfOneClientShareOneConnection)
{
    THttpsClient client;
    client.Get(server.Url("/1"));
    client.Post(server.Url("/2"), QStringLiteral("x"));
    client.Get(server.Url("/3"));
    const QList<Loopback::RecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].peer, requests[1].peer);
    EXPECT_EQ(requests[1].peer, requests[2].peer);
}

} // namespace
