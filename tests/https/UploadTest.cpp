// The file upload: a multipart form with the fields "upload" and "userfile".
#include "ClientFixture.h"

#include "https/HttpsClient.h"

namespace {

// One part of the form: its header lines and the raw bytes that follow the blank line.
struct FormPart {
    QStringList headers;
    QByteArray data;
};

// Cuts a multipart/form-data body at its boundary.
QList<FormPart> Parts(const QByteArray& body, const QByteArray& boundary)
{
    QList<FormPart> parts;
    // Each part begins with "--" plus the boundary. The closing delimiter has "--" right after it,
    // and that ends the loop.
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        // A part ends where CRLF and the next delimiter begin. That CRLF belongs to the delimiter,
        // so content that itself ends in line breaks is kept whole.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        // Skips the CRLF after the delimiter. For "--B\r\nH\r\n\r\nD\r\n--B--": start is 3 and
        // next is 11, so part is mid(5, 6) = "H\r\n\r\nD". That gives the header "H" and the data
        // "D".
        const QByteArray part = body.mid(start + 2, next - start - 2);
        const qsizetype split = part.indexOf("\r\n\r\n");
        FormPart p;
        // Splitting on '\n' and trimming each line drops the '\r' that ends each header line.
        for (const QByteArray& line : part.left(split).split('\n'))
            p.headers.append(QString::fromUtf8(line.trimmed()));
        p.data = part.mid(split + 4);
        parts.append(p);
        // Moves past the CRLF so that "at" points at the next delimiter itself.
        at = next + 2;
    }
    return parts;
}

// A stream that tells when it has been freed.
class WatchedStream : public TMemoryStream {
public:
    // Only a reference is held, so the bool must outlive the stream.
    explicit WatchedStream(bool& freed) : freed_(freed) {}
    // Sets the flag when whoever owns the stream destroys it.
    ~WatchedStream() override { freed_ = true; }

private:
    bool& freed_;
};

class UploadTest : public ClientFixture {
protected:
    // Each test gets its own server; Last() returns the most recent request it recorded.
    Loopback::RecordingServer server;
};

TEST_F(UploadTest, FormHoldsTheUploadFieldAndTheFile)
{
    THttpsClient client;
    // The length is given explicitly so the embedded '\0' is kept. CR/LF, a zero byte and 0xff
    // check that the file travels unaltered.
    const QByteArray content("line 1\r\n\0\xff binary", 17);
    bool freed = false;
    auto source = std::make_unique<WatchedStream>(freed);
    source->WriteBytes(content);
    // Rewound because PostFile sends from the stream's current position, as the next test shows.
    source->SetPosition(0);

    // The file name holds a non-ASCII letter, which must arrive in the part header as UTF-8.
    EXPECT_EQ(client.PostFile(server.Url("/up?body=stored"), std::move(source), QStringLiteral("notas año.txt")),
              "stored");
    EXPECT_EQ(client.httpRes, 200);
    // The client took ownership of the stream and has freed it by the time PostFile returns.
    EXPECT_TRUE(freed);

    const Loopback::RecordedRequest r = server.Last();
    EXPECT_EQ(r.method, "POST");
    const QString type = r.Header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
    EXPECT_EQ(r.Header("Connection"), "Keep-Alive");
    // The boundary is everything after the first '=' of the content type.
    const QList<FormPart> parts = Parts(r.body, type.section('=', 1).toUtf8());
    ASSERT_EQ(parts.size(), 2);
    // The "upload" field, with the value "Upload", comes before the file.
    EXPECT_EQ(parts[0].headers, QStringList{"Content-Disposition: form-data; name=\"upload\""});
    EXPECT_EQ(parts[0].data, "Upload");
    EXPECT_EQ(parts[1].headers,
              (QStringList{"Content-Disposition: form-data; name=\"userfile\"; filename=\"notas año.txt\"",
                           "Content-Type: application/octet-stream"}));
    // Compared as hex so that a mismatch in a control or high byte shows up readably.
    EXPECT_EQ(parts[1].data.toHex(' '), content.toHex(' '));
}

TEST_F(UploadTest, FileIsSentFromTheStreamsPosition)
{
    THttpsClient client;
    auto source = std::make_unique<TMemoryStream>();
    source->WriteBytes("skipped|sent");
    // Position 8 is just past "skipped|", so only "sent" should go out.
    source->SetPosition(8);
    client.PostFile(server.Url("/up"), std::move(source), QStringLiteral("x.xml"));
    const Loopback::RecordedRequest r = server.Last();
    const QList<FormPart> parts = Parts(r.body, r.Header("Content-Type").section('=', 1).toUtf8());
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].data, "sent");
    EXPECT_TRUE(parts[1].headers.contains("Content-Type: application/octet-stream"));
}

TEST_F(UploadTest, StreamIsFreedAlsoWhenTheUploadFails)
{
    THttpsClient client;
    bool freed = false;
    // FreePort gives a port nothing listens on, so the connection fails. The failure shows as 404,
    // and the stream must still be freed.
    client.PostFile(QStringLiteral("http://127.0.0.1:%1/").arg(Loopback::FreePort()),
                    std::make_unique<WatchedStream>(freed), QStringLiteral("a"));
    EXPECT_EQ(client.httpRes, 404);
    EXPECT_TRUE(freed);
}

TEST_F(UploadTest, LaterPostsCarryTheClientsContentTypeAgain)
{
    THttpsClient client;
    // This upload sets a multipart content type; the Post that follows must go back to the
    // client's own type.
    client.PostFile(server.Url("/up"), std::make_unique<TMemoryStream>(), QStringLiteral("a"));
    client.Post(server.Url("/after"), QStringLiteral("<a/>"));
    const Loopback::RecordedRequest r = server.Last();
    EXPECT_EQ(r.Header("Content-Type"), "text/xml;charset=ISO-8859-1");
    EXPECT_EQ(r.body, "<a/>");
}

} // namespace
