// A client whose registry names a proxy goes through it; one without does not.
#include "ClientFixture.h"

#include "https/HttpsClient.h"

namespace {

class ProxyRoutingTest : public ClientFixture {
protected:
    // One proxy serves the whole suite and is started once with the credentials user/secret.
    // Deleting it in TearDownTestSuite stops the tinyproxy child.
    static void SetUpTestSuite() { proxy = new Loopback::Proxy("user", "secret"); }
    static void TearDownTestSuite()
    {
        delete proxy;
        proxy = nullptr;
    }

    void UseProxy(int authentication, const QString& user, const QString& password)
    {
        // Writes all five proxy values. "AUTENTICATION" is the spelling the registry key uses; 1,
        // 2 and 3 mean Basic, Digest and NTLM, as the settings tests map them.
        WriteProxyValues({{"HOST", QStringLiteral("127.0.0.1")}, {"PORT", proxy->Port()},
                          {"AUTENTICATION", authentication}, {"USER", user}, {"PASS", password}});
    }

    static bool CameThroughProxy(const Loopback::RecordedRequest& r)
    {
        // tinyproxy adds a Via header naming itself to the requests it forwards, so its presence
        // shows the route.
        return r.Header("Via").contains("tinyproxy");
    }

    static Loopback::Proxy* proxy;
    // Each test gets a fresh recording server, so Requests and Last see only that test's traffic.
    Loopback::RecordingServer server;
};

Loopback::Proxy* ProxyRoutingTest::proxy = nullptr;

TEST_F(ProxyRoutingTest, ClientWithProxyInTheRegistryGoesThroughIt)
{
    UseProxy(1, "user", "secret");
    THttpsClient client;
    EXPECT_EQ(client.Post(server.Url("/via?body=answer"), QStringLiteral("año")), "answer");
    EXPECT_EQ(client.httpRes, 200);
    const Loopback::RecordedRequest r = server.Last();
    // On failure, all the received headers are printed on one line, separated by "|".
    EXPECT_TRUE(CameThroughProxy(r)) << r.HeaderLines().join('|').toStdString();
    // "año" reaches the server as its UTF-8 bytes, unchanged by the proxy.
    EXPECT_EQ(r.body, QByteArray("a\xc3\xb1o"));
}

TEST_F(ProxyRoutingTest, ClientWithoutProxyGoesStraight)
{
    UseProxy(1, "user", "secret");
    // The second write empties only HOST and keeps the other values, so an empty HOST alone turns
    // the proxy off.
    WriteProxyValues({{"HOST", QString()}});
    THttpsClient client;
    EXPECT_EQ(client.Get(server.Url("/direct?body=answer")), "answer");
    EXPECT_FALSE(CameThroughProxy(server.Last()));
}

TEST_F(ProxyRoutingTest, ProxyFromTheEnvironmentIsNotUsed)
{
    // http_proxy points at the live proxy, yet the request must still go straight to the server.
    env_.Set("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy->Port()));
    THttpsClient client;
    EXPECT_EQ(client.Get(server.Url("/direct?body=answer")), "answer");
    EXPECT_FALSE(CameThroughProxy(server.Last()));
}

struct Refusal {
    const char* name;
    int authentication;
    const char* password;
    int status;
};

class ProxyRefusalTest : public ProxyRoutingTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProxyRefusalTest, ProxyAnswersAndTheServerSeesNothing)
{
    UseProxy(GetParam().authentication, "user", GetParam().password);
    THttpsClient client;
    client.Get(server.Url("/never"));
    EXPECT_EQ(client.httpRes, GetParam().status);
    // A refused request never reaches the server, so its log stays empty.
    EXPECT_TRUE(server.Requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Proxy, ProxyRefusalTest,
                         ::testing::Values(Refusal{"WrongPassword", 1, "wrong", 401},
                                           Refusal{"NoCredentialsOffered", 0, "secret", 407},
                                           Refusal{"DigestToABasicProxy", 2, "secret", 407},
                                           // NTLM opens with its first message, which the
                                           // proxy takes for wrong credentials.
                                           Refusal{"NtlmToABasicProxy", 3, "secret", 401}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
