// HTTPS: the server's certificate and host name are verified, and only current
// protocol versions are spoken.
#include "ClientFixture.h"

#include "https/HttpsClient.h"
#include "platform/Exceptions.h"

namespace {

// Fixture whose certificates and TLS servers are built once for the whole suite and shared by
// every test in it, so a test must not change them.
class TlsTest : public ClientFixture {
protected:
    static void SetUpTestSuite()
    {
        // The certificates come first because the servers are built from them and keep a reference
        // to them.
        certificates = new Loopback::TestCertificates();
        servers = new Loopback::TlsServers(*certificates);
    }
    static void TearDownTestSuite()
    {
        // The servers go before the certificates they were built from, the reverse of creation.
        // Resetting both to nullptr leaves no dangling pointer behind.
        delete servers;
        delete certificates;
        servers = nullptr;
        certificates = nullptr;
    }

    // Trusts the test authority through CURL_CA_BUNDLE alone.
    void TrustTestAuthority()
    {
        // With SSL_CERT_FILE and SSL_CERT_DIR cleared, a successful connection can only come from
        // the bundle named in CURL_CA_BUNDLE.
        env_.Set("CURL_CA_BUNDLE", certificates->CaFile());
        env_.Clear("SSL_CERT_FILE");
        env_.Clear("SSL_CERT_DIR");
    }

    // Static because the suite hooks above are static; these pointers are null outside the suite's
    // lifetime.
    static Loopback::TestCertificates* certificates;
    static Loopback::TlsServers* servers;
};

Loopback::TestCertificates* TlsTest::certificates = nullptr;
Loopback::TlsServers* TlsTest::servers = nullptr;

TEST_F(TlsTest, ServerCertifiedByATrustedAuthorityIsReached)
{
    TrustTestAuthority();
    THttpsClient client;
    // The same server is reached by address and by name, so its certificate must be accepted for
    // both hosts.
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        const QString url = servers->Url("good", host);
        // Only the prefix is checked, because the rest of the reply depends on cookies set by
        // earlier requests.
        EXPECT_TRUE(client.Get(url).startsWith("secure GET")) << host.toStdString();
        EXPECT_EQ(client.httpRes, 200);
        // The GET just before set the cookie, so this POST already carries "tls=good".
        EXPECT_EQ(client.Post(url, QStringList{"<xml>"}), "secure POST tls=good");
        EXPECT_EQ(client.httpRes, 200);
    }
}

TEST_F(TlsTest, Tls12AndTls13AreSpoken)
{
    TrustTestAuthority();
    // A fresh client for each server, so no cookie or connection carries over from one protocol
    // version to the next.
    for (const char* server : {"tls12", "tls13"}) {
        THttpsClient client;
        EXPECT_TRUE(client.Get(servers->Url(server)).startsWith("secure GET")) << server;
        EXPECT_EQ(client.httpRes, 200) << server;
    }
}

TEST_F(TlsTest, FirstAnswerSetsTheCookieTheSecondCarries)
{
    TrustTestAuthority();
    THttpsClient client;
    // The first reply has an empty cookie part and sets the cookie. The second request sends it
    // back, so these two calls must stay in this order.
    EXPECT_EQ(client.Get(servers->Url("good")), "secure GET ");
    EXPECT_EQ(client.Get(servers->Url("good")), "secure GET tls=good");
}

// The parameter names a server whose certificate or protocol the client must refuse.
class RefusedCertificateTest : public TlsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedCertificateTest, GetGives404AndPostRaises)
{
    TrustTestAuthority();
    THttpsClient client;
    const QString url = servers->Url(GetParam());
    // A refused GET raises nothing: it gives an empty string and sets httpRes to 404.
    EXPECT_EQ(client.Get(url), QString());
    EXPECT_EQ(client.httpRes, 404);
    // Reset to 0 so that the check after the catch shows Post left httpRes untouched when it
    // raised.
    client.httpRes = 0;
    try {
        client.Post(url, QStringLiteral("<xml/>"));
        // Reached only if Post returned instead of raising.
        ADD_FAILURE() << "no exception";
    } catch (const EHttpError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(client.httpRes, 0);
    // PostFile reports a refusal the way Get does: an empty string and 404, with no exception.
    EXPECT_EQ(client.PostFile(url, std::make_unique<TMemoryStream>(), "a"), QString());
    EXPECT_EQ(client.httpRes, 404);
}

// Expired, signed by nobody trusted, made out to another host, and a server
// that speaks only protocol versions older than TLS 1.2.
INSTANTIATE_TEST_SUITE_P(Servers, RefusedCertificateTest,
                         ::testing::Values("expired", "selfsigned", "otherhost", "oldtls"),
                         [](const auto& info) { return std::string(info.param); });

// One row of the trust-store table: the value kind for each of the three variables, and whether
// the "good" server must be reached.
struct TrustSetting {
    const char* name;
    // Variable and value: "ca" the test authority, "cadir" its hashed
    // directory, "system" the system bundle, empty to clear the variable.
    const char* bundle;
    const char* certFile;
    const char* certDir;
    bool reached;
};

class TrustStoreTest : public TlsTest, public ::testing::WithParamInterface<TrustSetting> {
protected:
    // Turns a kind into a path. Any other kind, the empty string included, gives an empty QString,
    // which Apply treats as "clear the variable".
    QString Value(const char* kind) const
    {
        const QString k = QString::fromLatin1(kind);
        if (k == "ca")
            return certificates->CaFile();
        if (k == "cadir")
            return certificates->Path("cadir");
        if (k == "system")
            return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
        return QString();
    }

    // Every variable is either set or cleared, so each case starts from known values rather than
    // from what an earlier case left behind.
    void Apply(const char* variable, const char* kind)
    {
        if (Value(kind).isEmpty())
            env_.Clear(variable);
        else
            env_.Set(variable, Value(kind));
    }
};

TEST_P(TrustStoreTest, EnvironmentChoosesTheTrustedAuthorities)
{
    const TrustSetting s = GetParam();
    Apply("CURL_CA_BUNDLE", s.bundle);
    Apply("SSL_CERT_FILE", s.certFile);
    Apply("SSL_CERT_DIR", s.certDir);
    THttpsClient client;
    client.Get(servers->Url("good"));
    // A failed verification shows up on a GET as 404, as the refused-certificate tests expect.
    EXPECT_EQ(client.httpRes, s.reached ? 200 : 404);
}

// The SystemStoreAlone row shows the system bundle does not reach the test server. So the two
// "BundleGoesBefore" rows fail only because CURL_CA_BUNDLE is used instead of the other variable
// that names the test authority.
INSTANTIATE_TEST_SUITE_P(
    Variables, TrustStoreTest,
    ::testing::Values(TrustSetting{"BundleVariable", "ca", "", "", true},
                      TrustSetting{"CertFileVariable", "", "ca", "", true},
                      TrustSetting{"CertDirVariable", "", "", "cadir", true},
                      TrustSetting{"BundleGoesBeforeCertFile", "system", "ca", "", false},
                      TrustSetting{"BundleGoesBeforeCertDir", "system", "", "cadir", false},
                      TrustSetting{"SystemStoreAlone", "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlsTest, PlainHttpIsUnchangedWhileTlsIsVerified)
{
    TrustTestAuthority();
    Loopback::RecordingServer plain;
    THttpsClient client;
    // The recording server answers with the text of the body parameter. The plain-HTTP POST must
    // still succeed while the authority variables are set.
    EXPECT_EQ(client.Post(plain.Url("/ws/wsdata.exe?body=ok"), QStringLiteral("<xml/>")), "ok");
    EXPECT_EQ(client.httpRes, 200);
}

TEST_F(TlsTest, HttpsGoesThroughTheProxyTunnel)
{
    TrustTestAuthority();
    // The proxy accepts only these credentials.
    Loopback::Proxy proxy("user", "secret");
    // Proxy settings the client reads, with the key names written exactly as the client reads
    // them.
    WriteProxyValues({{"HOST", QStringLiteral("127.0.0.1")}, {"PORT", proxy.Port()}, {"AUTENTICATION", 1},
                      {"USER", QStringLiteral("user")}, {"PASS", QStringLiteral("secret")}});
    THttpsClient client;
    // The empty cookie part shows this client has had no earlier reply.
    EXPECT_EQ(client.Post(servers->Url("good"), QStringLiteral("x")), "secure POST ");
    EXPECT_EQ(client.httpRes, 200);
    // Verification holds inside the tunnel as well.
    EXPECT_EQ(client.Get(servers->Url("selfsigned")), QString());
    // A certificate refused inside the tunnel gives the same 404 as one refused on a direct
    // connection.
    EXPECT_EQ(client.httpRes, 404);
}

} // namespace
