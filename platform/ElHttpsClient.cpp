/*
 * Runs HTTP and HTTPS requests over one libcurl easy handle, with an optional cookie manager whose
 * libcurl share lets several clients use the same cookies. The constructor sets the fixed options
 * once: error buffer, write callback, cookie engine, allowed protocols, peer and host checks, and
 * the trust store. Setters either change options on the handle directly or keep proxy and
 * credential settings in Impl. Get, Post and PostMultipart set the body, then Send sets the URL
 * and headers, and Perform applies proxy and credentials just before the transfer. The response
 * body flows through WriteBody into the output stream; a stream exception is rethrown after the
 * transfer, a libcurl failure raises EHttpError, and otherwise the HTTP status is returned.
 */
#include "platform/ElHttpsClient.h"

#include "platform/CurlHandles.h"
#include "platform/CurlHeaderLines.h"

#include <algorithm>
#include <exception>

using namespace CurlHandles;

// The share sits in a shared block so that each attached client holds it through
// Impl::cookieStore, keeping it alive after the manager is gone while the client's handle still
// refers to it.
struct TElCookieManager::Store {
    Share share = NewCookieShare();
};

TElCookieManager::TElCookieManager() : store_(std::make_shared<Store>()) {}
TElCookieManager::~TElCookieManager() = default;

struct TElHTTPSClient::Impl {
    // Declared before the handle so that the handle, which uses it, goes first.
    std::shared_ptr<TElCookieManager::Store> cookieStore;
    TElCookieManager* cookieManager = nullptr;
    // What the handle points to during a request stays here until the next one,
    // so that it never points to freed memory.
    Mime form;
    Slist headerList;
    QByteArray body;
    // Declared after form, headerList and body, so the handle is destroyed before the memory it
    // points to.
    Easy easy = NewEasy();
    // libcurl writes a failure message here; Perform clears its first byte before each transfer so
    // an older message is never reported.
    char errorText[CURL_ERROR_SIZE] = {};
    // Set by WriteBody and emptied by Perform, which rethrows it.
    std::exception_ptr callbackError;

    bool sslEnabled = true;
    TElHTTPRequestParameters parameters;
    TStream* output = nullptr;

    // The proxy fields are read by ApplyProxy on every transfer, so a change takes effect on the
    // next request.
    QString proxyHost;
    int proxyPort = 3128;
    QString proxyUser;
    QString proxyPassword;
    TSBHTTPProxyAuthentication proxyAuth = TSBHTTPProxyAuthentication::wtaNoAuthentication;
    bool useProxy = false;

    CURL* h() const { return easy.get(); }
    static size_t WriteBody(char* data, size_t size, size_t count, void* user);
    void SetUp();
    void ApplyTrustStore();
    void ApplyProxy();
    void ApplyCredentials();
    Slist Headers(TElHTTPSClient& client, bool withContentType);
    int Send(TElHTTPSClient& client, const QString& url, bool withContentType);
    int Perform();
};

// Returns the byte count when the data was written, and also when no output stream is set, which
// drops the body. Returning 0 differs from size*count, so libcurl stops the transfer with a write
// error.
size_t TElHTTPSClient::Impl::WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* impl = static_cast<Impl*>(user);
    const size_t bytes = size * count;
    // No exception may cross libcurl: keep it and end the transfer.
    try {
        if (impl->output)
            impl->output->Write(data, static_cast<qint64>(bytes));
        return bytes;
    } catch (...) {
        impl->callbackError = std::current_exception();
        return 0;
    }
}

namespace {

// Any kind other than these three maps to CURLAUTH_NONE.
long AuthMask(TSBHTTPProxyAuthentication kind)
{
    switch (kind) {
    case TSBHTTPProxyAuthentication::wtaBasic:
        return static_cast<long>(CURLAUTH_BASIC);
    case TSBHTTPProxyAuthentication::wtaDigest:
        return static_cast<long>(CURLAUTH_DIGEST);
    case TSBHTTPProxyAuthentication::wtaNTLM:
        return static_cast<long>(CURLAUTH_NTLM);
    default:
        return static_cast<long>(CURLAUTH_NONE);
    }
}

// Any version other than these three gives a TLS 1.3 minimum; MaximumVersion follows the same rule
// for the upper bound.
long MinimumVersion(TSBVersion v)
{
    switch (v) {
    case TSBVersion::sbTLS1:
        return CURL_SSLVERSION_TLSv1_0;
    case TSBVersion::sbTLS11:
        return CURL_SSLVERSION_TLSv1_1;
    case TSBVersion::sbTLS12:
        return CURL_SSLVERSION_TLSv1_2;
    default:
        return CURL_SSLVERSION_TLSv1_3;
    }
}

long MaximumVersion(TSBVersion v)
{
    switch (v) {
    case TSBVersion::sbTLS1:
        return CURL_SSLVERSION_MAX_TLSv1_0;
    case TSBVersion::sbTLS11:
        return CURL_SSLVERSION_MAX_TLSv1_1;
    case TSBVersion::sbTLS12:
        return CURL_SSLVERSION_MAX_TLSv1_2;
    default:
        return CURL_SSLVERSION_MAX_TLSv1_3;
    }
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

void TElHTTPSClient::Impl::SetUp()
{
    // The buffer is a member of Impl, which impl_ holds on the heap, so the address libcurl keeps
    // stays valid for the handle's whole life; the same holds for the this pointer given as
    // WRITEDATA.
    TOLVANE_SETOPT(h(), CURLOPT_ERRORBUFFER, errorText);
    TOLVANE_SETOPT(h(), CURLOPT_NOSIGNAL, 1L);
    TOLVANE_SETOPT(h(), CURLOPT_WRITEFUNCTION, &Impl::WriteBody);
    TOLVANE_SETOPT(h(), CURLOPT_WRITEDATA, static_cast<void*>(this));
    // An empty file name turns the cookie engine on without reading any file.
    TOLVANE_SETOPT(h(), CURLOPT_COOKIEFILE, "");
    // SetSSLEnabled(false) later narrows this to "http", so an https URL then fails.
    TOLVANE_SETOPT(h(), CURLOPT_PROTOCOLS_STR, "http,https");
    TOLVANE_SETOPT(h(), CURLOPT_SSL_VERIFYPEER, 1L);
    TOLVANE_SETOPT(h(), CURLOPT_SSL_VERIFYHOST, 2L);
    ApplyTrustStore();
}

// The curl tool reads these variables and libcurl does not; a client that is
// pointed at another trust store by them should follow them the same way.
void TElHTTPSClient::Impl::ApplyTrustStore()
{
    // A set CURL_CA_BUNDLE wins and the other two variables are not read; otherwise SSL_CERT_DIR
    // and SSL_CERT_FILE may both apply.
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (!bundle.isEmpty()) {
        TOLVANE_SETOPT(h(), CURLOPT_CAINFO, bundle.constData());
        return;
    }
    const QByteArray dir = qgetenv("SSL_CERT_DIR");
    if (!dir.isEmpty())
        TOLVANE_SETOPT(h(), CURLOPT_CAPATH, dir.constData());
    const QByteArray file = qgetenv("SSL_CERT_FILE");
    if (!file.isEmpty())
        TOLVANE_SETOPT(h(), CURLOPT_CAINFO, file.constData());
}

void TElHTTPSClient::Impl::ApplyProxy()
{
    if (!useProxy || proxyHost.isEmpty()) {
        // An empty proxy also keeps libcurl from taking one from the environment.
        TOLVANE_SETOPT(h(), CURLOPT_PROXY, "");
        return;
    }
    // libcurl copies string options, so the temporary UTF-8 array may go once the call returns.
    TOLVANE_SETOPT(h(), CURLOPT_PROXY, Utf8(proxyHost).constData());
    TOLVANE_SETOPT(h(), CURLOPT_PROXYPORT, static_cast<long>(proxyPort));
    TOLVANE_SETOPT(h(), CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // The configured proxy is used for every host, whatever no_proxy says.
    TOLVANE_SETOPT(h(), CURLOPT_NOPROXY, "");
    if (proxyAuth == TSBHTTPProxyAuthentication::wtaNoAuthentication) {
        // Null clears credentials left from an earlier request on this handle.
        TOLVANE_SETOPT(h(), CURLOPT_PROXYUSERNAME, static_cast<const char*>(nullptr));
        TOLVANE_SETOPT(h(), CURLOPT_PROXYPASSWORD, static_cast<const char*>(nullptr));
        return;
    }
    TOLVANE_SETOPT(h(), CURLOPT_PROXYUSERNAME, Utf8(proxyUser).constData());
    TOLVANE_SETOPT(h(), CURLOPT_PROXYPASSWORD, Utf8(proxyPassword).constData());
    TOLVANE_SETOPT(h(), CURLOPT_PROXYAUTH, AuthMask(proxyAuth));
}

void TElHTTPSClient::Impl::ApplyCredentials()
{
    if (parameters.Username.isEmpty()) {
        // Null clears a user and password kept from an earlier request.
        TOLVANE_SETOPT(h(), CURLOPT_USERNAME, static_cast<const char*>(nullptr));
        TOLVANE_SETOPT(h(), CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
        return;
    }
    TOLVANE_SETOPT(h(), CURLOPT_USERNAME, Utf8(parameters.Username).constData());
    TOLVANE_SETOPT(h(), CURLOPT_PASSWORD, Utf8(parameters.Password).constData());
    // libcurl picks among these three schemes according to what the server offers.
    TOLVANE_SETOPT(h(), CURLOPT_HTTPAUTH,
                   static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM));
}

Slist TElHTTPSClient::Impl::Headers(TElHTTPSClient& client, bool withContentType)
{
    QStringList lines;
    if (!parameters.Connection.isEmpty())
        lines.append(QStringLiteral("Connection: ") + parameters.Connection);
    if (withContentType && !parameters.ContentType.isEmpty())
        lines.append(QStringLiteral("Content-Type: ") + parameters.ContentType);
    // The handler sees the default lines and may change or add to them before they are formatted.
    if (client.OnPreparedHeaders)
        client.OnPreparedHeaders(client, lines);
    lines = CurlHeaderLines::SentAsGiven(lines);
    // No "Expect: 100-continue": not every server answers it, and waiting for it
    // would stall larger posts.
    lines.append(QStringLiteral("Expect:"));
    return NewSlist(lines);
}

int TElHTTPSClient::Impl::Send(TElHTTPSClient& client, const QString& url, bool withContentType)
{
    TOLVANE_SETOPT(h(), CURLOPT_URL, Utf8(url).constData());
    // The new list is handed to the handle before the move frees the old one, so the handle never
    // points to a freed list.
    Slist lines = Headers(client, withContentType);
    TOLVANE_SETOPT(h(), CURLOPT_HTTPHEADER, lines.get());
    headerList = std::move(lines);
    return Perform();
}

int TElHTTPSClient::Impl::Perform()
{
    ApplyProxy();
    ApplyCredentials();
    // Both are reset so that nothing from an earlier transfer is reported for this one.
    errorText[0] = '\0';
    callbackError = nullptr;
    const CURLcode rc = curl_easy_perform(h());
    // Checked before rc because WriteBody's 0 also turns rc into a write error, and the stream's
    // own exception says more.
    if (callbackError)
        std::rethrow_exception(std::exchange(callbackError, nullptr));
    if (rc != CURLE_OK)
        throw EHttpError(QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc)));
    long status = 0;
    // status stays 0 when no response was received.
    const CURLcode info = curl_easy_getinfo(h(), CURLINFO_RESPONSE_CODE, &status);
    if (info != CURLE_OK)
        Fail("CURLINFO_RESPONSE_CODE", curl_easy_strerror(info));
    return static_cast<int>(status);
}

TElHTTPSClient::TElHTTPSClient() : impl_(std::make_unique<Impl>())
{
    impl_->SetUp();
}

TElHTTPSClient::~TElHTTPSClient() = default;

void TElHTTPSClient::SetSSLEnabled(bool enabled)
{
    TOLVANE_SETOPT(impl_->h(), CURLOPT_PROTOCOLS_STR, enabled ? "http,https" : "http");
    impl_->sslEnabled = enabled;
}

bool TElHTTPSClient::SSLEnabled() const
{
    return impl_->sslEnabled;
}

void TElHTTPSClient::SetVersions(std::initializer_list<TSBVersion> versions)
{
    if (versions.size() == 0)
        throw EHttpError(QStringLiteral("No TLS version enabled"));
    // Lowest and highest are found by the enum's order; for {sbTLS11, sbTLS12} the option becomes
    // CURL_SSLVERSION_TLSv1_1 | CURL_SSLVERSION_MAX_TLSv1_2.
    const long lowest = MinimumVersion(std::min(versions));
    const long highest = MaximumVersion(std::max(versions));
    TOLVANE_SETOPT(impl_->h(), CURLOPT_SSLVERSION, lowest | highest);
}

void TElHTTPSClient::SetHTTPVersion(THTTPVersion version)
{
    const long curlVersion = version == THTTPVersion::hvHTTP10 ? CURL_HTTP_VERSION_1_0
                                                                : CURL_HTTP_VERSION_1_1;
    TOLVANE_SETOPT(impl_->h(), CURLOPT_HTTP_VERSION, curlVersion);
}

void TElHTTPSClient::SetSocketTimeout(int milliseconds)
{
    // A transfer that moves no byte for the whole time is given up.
    const long seconds = milliseconds <= 0 ? 0L : std::max(1L, (milliseconds + 999L) / 1000L);
    // A limit of 1 byte per second over the given time means that only a fully stalled transfer is
    // ended.
    TOLVANE_SETOPT(impl_->h(), CURLOPT_LOW_SPEED_LIMIT, seconds ? 1L : 0L);
    TOLVANE_SETOPT(impl_->h(), CURLOPT_LOW_SPEED_TIME, seconds);
}

TElHTTPRequestParameters& TElHTTPSClient::RequestParameters()
{
    return impl_->parameters;
}

void TElHTTPSClient::SetCookieManager(TElCookieManager* manager)
{
    // The handle is switched to the new share before cookieStore drops the old one, so the old
    // share lives until the handle no longer uses it.
    CURLSH* share = manager ? manager->store_->share.get() : nullptr;
    TOLVANE_SETOPT(impl_->h(), CURLOPT_SHARE, share);
    if (!manager) // detaching leaves the handle without a cookie store
        TOLVANE_SETOPT(impl_->h(), CURLOPT_COOKIEFILE, "");
    impl_->cookieStore = manager ? manager->store_ : nullptr;
    impl_->cookieManager = manager;
}

TElCookieManager* TElHTTPSClient::CookieManager() const
{
    return impl_->cookieManager;
}

void TElHTTPSClient::SetOutputStream(TStream* stream)
{
    impl_->output = stream;
}

TStream* TElHTTPSClient::OutputStream() const
{
    return impl_->output;
}

void TElHTTPSClient::SetHTTPProxyHost(const QString& host) { impl_->proxyHost = host; }
QString TElHTTPSClient::HTTPProxyHost() const { return impl_->proxyHost; }
void TElHTTPSClient::SetHTTPProxyPort(int port) { impl_->proxyPort = port; }
int TElHTTPSClient::HTTPProxyPort() const { return impl_->proxyPort; }
void TElHTTPSClient::SetHTTPProxyUsername(const QString& user) { impl_->proxyUser = user; }
QString TElHTTPSClient::HTTPProxyUsername() const { return impl_->proxyUser; }
void TElHTTPSClient::SetHTTPProxyPassword(const QString& password) { impl_->proxyPassword = password; }
QString TElHTTPSClient::HTTPProxyPassword() const { return impl_->proxyPassword; }
void TElHTTPSClient::SetUseHTTPProxy(bool use) { impl_->useProxy = use; }
bool TElHTTPSClient::UseHTTPProxy() const { return impl_->useProxy; }

void TElHTTPSClient::SetHTTPProxyAuthentication(TSBHTTPProxyAuthentication kind)
{
    impl_->proxyAuth = kind;
}

TSBHTTPProxyAuthentication TElHTTPSClient::HTTPProxyAuthentication() const
{
    return impl_->proxyAuth;
}

int TElHTTPSClient::Get(const QString& url)
{
    // Switching to GET undoes a POST body or form set by an earlier request on this handle.
    TOLVANE_SETOPT(impl_->h(), CURLOPT_HTTPGET, 1L);
    // A set ContentType is sent with a GET too.
    return impl_->Send(*this, url, true);
}

int TElHTTPSClient::Post(const QString& url, const QByteArray& body)
{
    CURL* h = impl_->h();
    // libcurl reads the body from here during the transfer, and again when an
    // authentication round makes it send the request once more.
    impl_->body = body;
    // The explicit size means libcurl does not measure the body by its first zero byte, so binary
    // bodies are sent whole.
    TOLVANE_SETOPT(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(impl_->body.size()));
    TOLVANE_SETOPT(h, CURLOPT_POSTFIELDS, impl_->body.constData());
    return impl_->Send(*this, url, true);
}

namespace {

// Adds one form part in order: name, data, then file name and type. A part with FileName "a.png"
// and no ContentType is sent as application/octet-stream; without a file name, a type is set only
// when one is given.
void AddPart(curl_mime* mime, const TElMultipartPart& part)
{
    curl_mimepart* p = curl_mime_addpart(mime);
    if (!p)
        Fail("curl_mime_addpart", "out of memory");
    CURLcode rc = curl_mime_name(p, part.Name.toUtf8().constData());
    if (rc == CURLE_OK)
        rc = curl_mime_data(p, part.Data.constData(), static_cast<size_t>(part.Data.size()));
    if (rc == CURLE_OK && !part.FileName.isEmpty()) {
        rc = curl_mime_filename(p, part.FileName.toUtf8().constData());
        // libcurl would guess a type from the file's extension; the form says
        // octet-stream unless told otherwise.
        const QString type = part.ContentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                        : part.ContentType;
        if (rc == CURLE_OK)
            rc = curl_mime_type(p, type.toUtf8().constData());
    } else if (rc == CURLE_OK && !part.ContentType.isEmpty()) {
        rc = curl_mime_type(p, part.ContentType.toUtf8().constData());
    }
    // The first failing step's code is reported; later steps are skipped once rc is not CURLE_OK.
    if (rc != CURLE_OK)
        Fail("curl_mime part", curl_easy_strerror(rc));
}

} // namespace

int TElHTTPSClient::PostMultipart(const QString& url, const QList<TElMultipartPart>& parts)
{
    CURL* h = impl_->h();
    // The new form is built beside the old one; if a part fails, Fail raises, mime frees the new
    // form, and the handle still refers to the previous form.
    Mime mime(curl_mime_init(h));
    if (!mime.get())
        Fail("curl_mime_init", "out of memory");
    for (const TElMultipartPart& part : parts)
        AddPart(mime.get(), part);
    TOLVANE_SETOPT(h, CURLOPT_MIMEPOST, mime.get());
    impl_->form = std::move(mime); // the handle now refers to this form, not the last one
    // The form's multipart type replaces the client's content type.
    return impl_->Send(*this, url, false);
}
