// The service credentials that SetDnaPass takes from the configuration lookup.
#include "ClientFixture.h"

#include "https/HttpsClient.h"
#include "platform/Exceptions.h"

namespace {

// VARUZI.INI goes into the fixture's private Windows directory (WINDIR), so the configuration
// lookup finds only what each test writes.
class CredentialsTest : public ClientFixture {
protected:
    void WriteIni(const QByteArray& text)
    {
        QFile ini(HomePath("windows/VARUZI.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }

    Loopback::RecordingServer server;
};

TEST_F(CredentialsTest, CredentialsAnswerTheServersChallenge)
{
    WriteIni("[CONFIG]\r\nUSER=ana\r\nPASS=clave 5\r\n");
    THttpsClient client;
    // The query asks the server to require basic credentials ana with password "clave 5" (%20 is
    // the blank) and to answer "inside" once they are given. Without them it answers "who are you"
    // with 401.
    const QString url = server.Url("/private?basic=ana:clave%205&body=inside");
    EXPECT_EQ(client.Get(url), "who are you");
    EXPECT_EQ(client.httpRes, 401);

    // Reads USER and PASS from the CONFIG section into the request parameters that the next
    // request sends.
    client.SetDnaPass();
    EXPECT_EQ(client.RequestParameters().Username, "ana");
    EXPECT_EQ(client.RequestParameters().Password, "clave 5");
    EXPECT_EQ(client.Post(url, QStringLiteral("<xml/>")), "inside");
    EXPECT_EQ(client.httpRes, 200);
    EXPECT_EQ(server.Last().body, "<xml/>"); // the body went again after the challenge
}

TEST_F(CredentialsTest, RegistryValueGoesBeforeTheIniFile)
{
    WriteIni("[CONFIG]\r\nUSER=ana\r\nPASS=old\r\n");
    {
        TRegistry reg;
        // Only PASS is written here, so USER still comes from the INI file while PASS comes from
        // the registry.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\VARUZI\\Ini\\CONFIG"), true));
        reg.WriteString(QStringLiteral("PASS"), QStringLiteral("new"));
    }
    THttpsClient client;
    client.SetDnaPass();
    EXPECT_EQ(client.RequestParameters().Username, "ana");
    EXPECT_EQ(client.RequestParameters().Password, "new");
}

TEST_F(CredentialsTest, FailingLookupChangesNeither)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Velmora\\VARUZI\\Ini\\CONFIG"), true));
        reg.WriteString(QStringLiteral("USER"), QStringLiteral("ana"));
        // A PASS written as a DWORD makes the lookup raise. The checks after it show that Username
        // is not set either, even though USER was readable.
        reg.WriteInteger(QStringLiteral("PASS"), 7);
    }
    THttpsClient client;
    client.RequestParameters().Username = QStringLiteral("before");
    client.RequestParameters().Password = QStringLiteral("kept");
    EXPECT_THROW(client.SetDnaPass(), ERegistryException);
    EXPECT_EQ(client.RequestParameters().Username, "before");
    EXPECT_EQ(client.RequestParameters().Password, "kept");
}

} // namespace
