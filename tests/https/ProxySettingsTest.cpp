// The proxy settings that the client reads from the registry when it is made.
#include "ClientFixture.h"

#include "https/HttpsClient.h"
#include "platform/Exceptions.h"

namespace {

// The registry path the client reads its proxy settings from.
const QString ProxyKey = QStringLiteral("Software\\Velmora\\Proxy");

class ProxySettingsTest : public ClientFixture {};

TEST_F(ProxySettingsTest, FirstRunCreatesTheFiveValuesWithTheirTypes)
{
    THttpsClient client;
    EXPECT_FALSE(client.UseHTTPProxy());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProxyKey));
    // The value names must appear in exactly this order as well as with these types.
    EXPECT_EQ(reg.GetValueNames(),
              (QStringList{"HOST", "PORT", "AUTENTICATION", "USER", "PASS"}));
    // The three string values are created empty, and the two integer values are created as 0.
    for (const QString name : {"HOST", "USER", "PASS"}) {
        EXPECT_EQ(reg.GetDataType(name), TRegDataType::rdString) << name.toStdString();
        EXPECT_EQ(reg.ReadString(name), QString());
    }
    for (const QString name : {"PORT", "AUTENTICATION"}) {
        EXPECT_EQ(reg.GetDataType(name), TRegDataType::rdInteger) << name.toStdString();
        EXPECT_EQ(reg.ReadInteger(name), 0);
    }
}

TEST_F(ProxySettingsTest, OnlyHostGivesPort3128WithoutAuthentication)
{
    // With only HOST present, the port falls back to 3128 and authentication is off. The missing
    // values are still created, so the key again holds five.
    WriteProxyValues({{"HOST", QStringLiteral("proxy.example")}});
    THttpsClient client;
    EXPECT_TRUE(client.UseHTTPProxy());
    EXPECT_EQ(client.HTTPProxyHost(), "proxy.example");
    EXPECT_EQ(client.HTTPProxyPort(), 3128);
    EXPECT_EQ(client.HTTPProxyAuthentication(), TSBHTTPProxyAuthentication::wtaNoAuthentication);
    EXPECT_EQ(client.HTTPProxyUsername(), QString());
    EXPECT_EQ(client.HTTPProxyPassword(), QString());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProxyKey));
    EXPECT_EQ(reg.GetValueNames().size(), 5);
    EXPECT_EQ(reg.GetDataType("PORT"), TRegDataType::rdInteger);
}

TEST_F(ProxySettingsTest, ExistingValuesAreLeftAsTheyAre)
{
    // Values that already exist keep their contents even with the wrong type. Only the missing
    // AUTENTICATION is added, as 0.
    WriteProxyValues({{"HOST", QStringLiteral("")}, {"PORT", QStringLiteral("not a number")},
                      {"USER", 12}});
    THttpsClient client; // an empty HOST reads nothing else, so the odd types do no harm
    EXPECT_FALSE(client.UseHTTPProxy());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(ProxyKey));
    EXPECT_EQ(reg.ReadString("PORT"), "not a number");
    EXPECT_EQ(reg.ReadInteger("USER"), 12);
    EXPECT_EQ(reg.ReadInteger("AUTENTICATION"), 0);
}

// One row: the port and authentication values written to the registry, then the port and kind the
// client is expected to report.
struct PortAndAuth {
    int port;
    int authentication;
    int expectedPort;
    TSBHTTPProxyAuthentication expectedKind;
};

class ProxyTableTest : public ClientFixture, public ::testing::WithParamInterface<PortAndAuth> {};

TEST_P(ProxyTableTest, PortInRangeAndKnownAuthenticationKindsAreTaken)
{
    const PortAndAuth c = GetParam();
    // The user and password are read whatever the authentication kind, including a non-ASCII
    // password.
    WriteProxyValues({{"HOST", QStringLiteral("10.1.2.3")}, {"PORT", c.port},
                      {"AUTENTICATION", c.authentication}, {"USER", QStringLiteral("ana")},
                      {"PASS", QStringLiteral("año$")}});
    THttpsClient client;
    EXPECT_TRUE(client.UseHTTPProxy());
    EXPECT_EQ(client.HTTPProxyHost(), "10.1.2.3");
    EXPECT_EQ(client.HTTPProxyPort(), c.expectedPort);
    EXPECT_EQ(client.HTTPProxyAuthentication(), c.expectedKind);
    EXPECT_EQ(client.HTTPProxyUsername(), "ana");
    EXPECT_EQ(client.HTTPProxyPassword(), QStringLiteral("año$"));
}

using K = TSBHTTPProxyAuthentication;
// Ports from 1 to 65535 are taken as they are. 0, -1 and 65536 and above fall back to 3128.
// Authentication 1, 2 and 3 map to Basic, Digest and NTLM; 0, -1, 4 and 7 all give no
// authentication.
INSTANTIATE_TEST_SUITE_P(Registry, ProxyTableTest,
                         ::testing::Values(PortAndAuth{8080, 1, 8080, K::wtaBasic},
                                           PortAndAuth{1, 2, 1, K::wtaDigest},
                                           PortAndAuth{65535, 3, 65535, K::wtaNTLM},
                                           PortAndAuth{0, 0, 3128, K::wtaNoAuthentication},
                                           PortAndAuth{70000, 7, 3128, K::wtaNoAuthentication},
                                           PortAndAuth{65536, 4, 3128, K::wtaNoAuthentication},
                                           PortAndAuth{-1, -1, 3128, K::wtaNoAuthentication}));

struct WrongType {
    const char* name;
    ClientFixture::RegValue value;
};

class WrongTypeTest : public ClientFixture, public ::testing::WithParamInterface<WrongType> {};

TEST_P(WrongTypeTest, ValueOfTheWrongTypeRaisesWhenItIsRead)
{
    WriteProxyValues({{"HOST", QStringLiteral("proxy.example")}});
    // Two writes make HOST a string and then give only the named value the wrong type. For HOST
    // itself, the second write replaces the string with the integer 5.
    WriteProxyValues({{GetParam().name, GetParam().value}});
    EXPECT_THROW(THttpsClient client, ERegistryException);
}

INSTANTIATE_TEST_SUITE_P(Registry, WrongTypeTest,
                         ::testing::Values(WrongType{"HOST", 5},
                                           WrongType{"PORT", QStringLiteral("8080")},
                                           WrongType{"AUTENTICATION", QStringLiteral("1")},
                                           WrongType{"USER", 1},
                                           WrongType{"PASS", 1}));

TEST_F(ProxySettingsTest, StringPortWithoutHostIsNeverRead)
{
    // Without a HOST the other values are never read, so a string PORT goes unnoticed.
    WriteProxyValues({{"PORT", QStringLiteral("8080")}});
    EXPECT_NO_THROW(THttpsClient client);
}

// The registry directory is pointed below a plain file, so it cannot be created. The client must
// still be made, without a proxy, and nothing must be created there.
TEST_F(ProxySettingsTest, RegistryThatCannotBeWrittenLeavesTheClientWithoutProxy)
{
    // A directory below a plain file can never be made, whoever runs the test.
    QFile blocker(HomePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env_.Set("TOLVANE_REGISTRY_DIR", HomePath("blocker/registry"));
    THttpsClient client;
    EXPECT_FALSE(client.UseHTTPProxy());
    EXPECT_FALSE(QFileInfo::exists(HomePath("blocker/registry")));
}

TEST_F(ProxySettingsTest, SettingsAreReadOnceWhenTheClientIsMade)
{
    // before is made before the values are written, so it must keep the empty settings it read.
    THttpsClient before;
    WriteProxyValues({{"HOST", QStringLiteral("proxy.example")}, {"PORT", 8080}});
    THttpsClient after;
    EXPECT_FALSE(before.UseHTTPProxy());
    EXPECT_TRUE(after.UseHTTPProxy());
    EXPECT_EQ(after.HTTPProxyPort(), 8080);
}

} // namespace
