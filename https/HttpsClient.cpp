/*
 * Wraps the library's HTTPS client so that each request writes its response into one owned string
 * stream, puts the status in httpRes and returns the body as that stream's text. The constructor
 * fixes the protocol settings, attaches a cookie manager that this object owns, points the output
 * at the stream and reads the proxy. Each request method empties or replaces that stream first, so
 * the returned text holds only the latest response. The header hook adds SoapAction and
 * CustomHeaders to every request.
 */
#include "https/HttpsClient.h"

#include "common/Funciones.h"
#include "platform/AnsiCodePage.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

THttpsClient::THttpsClient()
    : Ss(std::make_unique<TStringStream>())
{
    // The library's header hook is routed to pagPreparedHeaders, so SoapAction and CustomHeaders
    // are read when each request is sent, not when the client is built.
    OnPreparedHeaders = [this](TElHTTPSClient& sender, QStringList& headers) {
        pagPreparedHeaders(sender, headers);
    };
    SetSSLEnabled(true);
    // Servers that still offer only older protocols are refused on purpose.
    SetVersions({TSBVersion::sbTLS12, TSBVersion::sbTLS13});
    SetHTTPVersion(THTTPVersion::hvHTTP11);
    SetSocketTimeout(0);
    RequestParameters().Connection = QStringLiteral("Keep-Alive");
    RequestParameters().ContentType = QStringLiteral("text/xml;charset=ISO-8859-1");
    // The manager is owned here and only lent to the library by pointer, so cookies persist
    // between requests for as long as the client lives.
    ECookieManager = std::make_unique<TElCookieManager>();
    SetCookieManager(ECookieManager.get());
    SetOutputStream(Ss.get());
    seteo_proxy();
}

QString THttpsClient::SsText() const
{
    return Ss->DataString();
}

void THttpsClient::EmptySs()
{
    Ss->Clear();
}

QString THttpsClient::Get(const QString& AUrl)
{
    EmptySs();
    try {
        httpRes = TElHTTPSClient::Get(AUrl);
    } catch (...) {
        // The caller learns of the failure only through the status.
        httpRes = 404;
    }
    return SsText();
}

QString THttpsClient::Get(const QString& AUrl, TMemoryStream& Ms)
{
    EmptySs();
    httpRes = TElHTTPSClient::Get(AUrl);
    Ms.Clear();
    Ms.WriteBytes(Ss->Bytes());
    Ms.SetPosition(0);
    return SsText();
}

TStream* THttpsClient::GetStream(const QString& AUrl)
{
    // The old stream goes first, so a caller still holding it finds it freed.
    SetOutputStream(nullptr);
    // The new stream must be attached before Get, or the response would not reach the pointer that
    // this method returns.
    Ss = std::make_unique<TStringStream>();
    SetOutputStream(Ss.get());
    httpRes = TElHTTPSClient::Get(AUrl);
    Ss->SetPosition(0);
    return Ss.get();
}

QString THttpsClient::Post(const QString& AUrl, TStream& ASource)
{
    EmptySs();
    // ReadRemaining takes the bytes from the source's current position to its end, which is why
    // the caller's position matters.
    const QByteArray body = ASource.ReadRemaining();
    httpRes = TElHTTPSClient::Post(AUrl, body);
    return SsText();
}

QString THttpsClient::Post(const QString& AUrl, const QString& ASource)
{
    EmptySs();
    httpRes = TElHTTPSClient::Post(AUrl, ASource.toUtf8());
    return SsText();
}

QString THttpsClient::Post(const QString& AUrl, const QStringList& ASource)
{
    TMemoryStream body;
    // Unlike the QString overload, which posts UTF-8, these lines go out in the ANSI code page;
    // Post(stream) then empties the response stream itself.
    body.WriteBytes(AnsiCodePage::Encode(Strings::Text(ASource)));
    body.SetPosition(0);
    return Post(AUrl, body);
}

QString THttpsClient::PostFile(const QString& AUrl, std::unique_ptr<TStream> ASource,
                               const QString& FileName)
{
    EmptySs();
    try {
        // A null stream is turned into an exception, so it ends like any other upload failure, as
        // status 404.
        if (!ASource)
            throw EHttpError(QStringLiteral("No stream to upload"));
        const QList<TElMultipartPart> form = {
            {QStringLiteral("upload"), QByteArrayLiteral("Upload"), QString(), QString()},
            {QStringLiteral("userfile"), ASource->ReadRemaining(), FileName, QString()},
        };
        httpRes = PostMultipart(AUrl, form);
    } catch (...) {
        httpRes = 404;
    }
    return SsText();
}

void THttpsClient::SetDnaPass()
{
    // Both lookups first: a failing one leaves the credentials as they were.
    const QString user = Funciones::get_ini(QStringLiteral("VARUZI.INI"), QStringLiteral("CONFIG"),
                                            QStringLiteral("USER"));
    const QString password = Funciones::get_ini(QStringLiteral("VARUZI.INI"),
                                                QStringLiteral("CONFIG"), QStringLiteral("PASS"));
    RequestParameters().Username = user;
    RequestParameters().Password = password;
}

void THttpsClient::pagPreparedHeaders(TElHTTPSClient&, QStringList& Headers)
{
    // SoapAction is appended as it stands, so it must already hold the header name and its value.
    if (!SoapAction.isEmpty())
        Headers.append(SoapAction);
    // CustomHeaders follow SoapAction; an empty list adds nothing.
    Headers.append(CustomHeaders);
}
