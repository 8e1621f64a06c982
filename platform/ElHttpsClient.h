#pragma once
// The HTTP and HTTPS client component and its cookie manager. One libcurl easy
// handle lives as long as the component, so connections are kept alive between
// requests; libcurl stays out of this header.
#include "platform/Classes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

enum class THTTPVersion { hvHTTP10, hvHTTP11 };

// TLS protocol versions; the component negotiates within the lowest and the
// highest version it is given.
enum class TSBVersion { sbTLS1, sbTLS11, sbTLS12, sbTLS13 };

// How the component answers a proxy that asks for credentials.
enum class TSBHTTPProxyAuthentication { wtaNoAuthentication, wtaBasic, wtaDigest, wtaNTLM };

// Settings that every request carries.
struct TElHTTPRequestParameters {
    QString Connection;  // the Connection header, none when empty
    QString ContentType; // the Content-Type header of requests with a body
    QString Username;    // offered when a server asks for authentication
    QString Password;
};

// One part of a multipart/form-data request: an ordinary field when FileName
// is empty, else a file field ("application/octet-stream" unless ContentType).
struct TElMultipartPart {
    QString Name;
    QByteArray Data;
    QString FileName;
    QString ContentType;
};

// Keeps the cookies that servers set; every client attached to it sends them
// back on its later requests.
class TElCookieManager {
public:
    TElCookieManager();
    ~TElCookieManager();
    TElCookieManager(const TElCookieManager&) = delete;
    TElCookieManager& operator=(const TElCookieManager&) = delete;

private:
    friend class TElHTTPSClient;
    struct Store;
    std::shared_ptr<Store> store_;
};

class TElHTTPSClient {
public:
    TElHTTPSClient();
    virtual ~TElHTTPSClient();
    TElHTTPSClient(const TElHTTPSClient&) = delete;
    TElHTTPSClient& operator=(const TElHTTPSClient&) = delete;

    // Plain http only when false.
    void SetSSLEnabled(bool enabled);
    bool SSLEnabled() const;
    void SetVersions(std::initializer_list<TSBVersion> versions);
    void SetHTTPVersion(THTTPVersion version);
    // Milliseconds a transfer may stall; 0 waits without a limit.
    void SetSocketTimeout(int milliseconds);

    TElHTTPRequestParameters& RequestParameters();

    // The manager is not owned; it must outlive its use by this client.
    void SetCookieManager(TElCookieManager* manager);
    TElCookieManager* CookieManager() const;

    // Every response body is written into this stream (not owned; may be null).
    void SetOutputStream(TStream* stream);
    TStream* OutputStream() const;

    // Receives the header lines prepared for a request and may add lines; they
    // are sent in the order of the list. libcurl's own lines (Host, Accept,
    // credentials, cookies) come before them, the body's length after them.
    std::function<void(TElHTTPSClient& Sender, QStringList& Headers)> OnPreparedHeaders;

    void SetHTTPProxyHost(const QString& host);
    QString HTTPProxyHost() const;
    void SetHTTPProxyPort(int port);
    int HTTPProxyPort() const; // 3128 until set
    void SetHTTPProxyUsername(const QString& user);
    QString HTTPProxyUsername() const;
    void SetHTTPProxyPassword(const QString& password);
    QString HTTPProxyPassword() const;
    void SetHTTPProxyAuthentication(TSBHTTPProxyAuthentication kind);
    TSBHTTPProxyAuthentication HTTPProxyAuthentication() const;
    void SetUseHTTPProxy(bool use);
    bool UseHTTPProxy() const;

    // Each request returns the HTTP status of the answer; a transport failure
    // (no connection, TLS handshake or certificate refused, a broken answer)
    // raises EHttpError.
    int Get(const QString& url);
    int Post(const QString& url, const QByteArray& body);
    int PostMultipart(const QString& url, const QList<TElMultipartPart>& parts);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
