// Which operations turn a transport failure into the status 404 and which let
// it reach the caller.
#include "ClientFixture.h"

#include "https/HttpsClient.h"
#include "platform/Exceptions.h"

namespace {

// Caught404 means the operation catches the transport failure, returns whatever body arrived and
// sets httpRes to 404. Raises means EHttpError reaches the caller and httpRes keeps the status of
// the earlier request.
enum class Outcome { Caught404, Raises };

struct Operation {
    const char* name;
    // Runs one client operation against the url and returns its body as text.
    std::function<QString(THttpsClient&, const QString&)> run;
    Outcome outcome;
};

QString PostFileOf(THttpsClient& c, const QString& url)
{
    auto data = std::make_unique<TMemoryStream>();
    // Rewound after writing, so the client reads the stream from its start. The client takes
    // ownership of it through the move.
    data->WriteBytes("data");
    data->SetPosition(0);
    return c.PostFile(url, std::move(data), QStringLiteral("a.bin"));
}

QString GetIntoStream(THttpsClient& c, const QString& url)
{
    TMemoryStream ms;
    return c.Get(url, ms);
}

QString PostStream(THttpsClient& c, const QString& url)
{
    TMemoryStream body;
    body.WriteBytes("<xml/>");
    body.SetPosition(0);
    return c.Post(url, body);
}

QString GetStreamText(THttpsClient& c, const QString& url)
{
    return QString::fromLatin1(c.GetStream(url)->ReadRemaining());
}

// Each row runs against all three failure tests, and its name is used as the test name.
const Operation Operations[] = {
    {"GetText", [](THttpsClient& c, const QString& u) { return c.Get(u); }, Outcome::Caught404},
    {"PostFile", PostFileOf, Outcome::Caught404},
    {"GetIntoMemoryStream", GetIntoStream, Outcome::Raises},
    {"GetStream", GetStreamText, Outcome::Raises},
    {"PostStream", PostStream, Outcome::Raises},
    {"PostString", [](THttpsClient& c, const QString& u) { return c.Post(u, QStringLiteral("x")); }, Outcome::Raises},
    {"PostList", [](THttpsClient& c, const QString& u) { return c.Post(u, QStringList{"x"}); }, Outcome::Raises},
};

class FailureTest : public ClientFixture, public ::testing::WithParamInterface<Operation> {
protected:
    // Leaves the client with the status of one answered request.
    void AnswerOnce(THttpsClient& client)
    {
        // 201 differs from both 200 and 404, so a status of 201 after a raising operation shows
        // that the operation did not change httpRes.
        client.Get(server.Url("/before?status=201&body=earlier"));
        ASSERT_EQ(client.httpRes, 201);
    }

    void Expect(THttpsClient& client, const QString& url, const QString& caughtText)
    {
        const Operation& op = GetParam();
        if (op.outcome == Outcome::Caught404) {
            QString text;
            // The result is assigned inside the macro, so a throw is reported as a failure and
            // does not end the test.
            EXPECT_NO_THROW(text = op.run(client, url));
            EXPECT_EQ(text, caughtText);
            EXPECT_EQ(client.httpRes, 404);
        } else {
            EXPECT_THROW(op.run(client, url), EHttpError);
            EXPECT_EQ(client.httpRes, 201);
        }
    }

    Loopback::RecordingServer server;
};

TEST_P(FailureTest, RefusedConnection)
{
    THttpsClient client;
    AnswerOnce(client);
    // Nothing listens on a port that was free a moment ago.
    Expect(client, QStringLiteral("http://127.0.0.1:%1/x").arg(Loopback::FreePort()), QString());
}

TEST_P(FailureTest, ConnectionDroppedWithoutAnswer)
{
    THttpsClient client;
    AnswerOnce(client);
    // The server closes the connection without answering, so a catching operation returns an empty
    // text.
    Expect(client, server.Url("/drop?drop=1"), QString());
}

TEST_P(FailureTest, AnswerCutShortKeepsWhatArrived)
{
    THttpsClient client;
    AnswerOnce(client);
    // The answer is cut short. Catching operations still return "partial", the body that arrived
    // before the cut.
    Expect(client, server.Url("/short?short=10&body=partial"), QStringLiteral("partial"));
}

INSTANTIATE_TEST_SUITE_P(Operations, FailureTest, ::testing::ValuesIn(Operations),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
