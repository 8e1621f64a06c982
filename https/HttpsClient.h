#pragma once
// The library's HTTP and HTTPS client: fixed protocol settings, one response
// stream, cookies kept across requests, the proxy taken from the registry.
#include "platform/Classes.h"
#include "platform/ElHttpsClient.h"

#include <QString>
#include <QStringList>

#include <memory>

class THttpsClient : public TElHTTPSClient {
public:
    // Reads the proxy settings of the registry, creating the missing values;
    // a value stored with the wrong type raises ERegistryException.
    THttpsClient();

    // Response bodies come back as text read in the ANSI code page. Get(AUrl)
    // and PostFile catch every failure and report it as httpRes 404; the other
    // operations let it reach the caller with httpRes unchanged.
    QString Get(const QString& AUrl);
    // Besides, Ms is emptied and receives a copy of the body, positioned at 0.
    QString Get(const QString& AUrl, TMemoryStream& Ms);
    // The client's own response stream, positioned at 0: the caller reads it
    // but must not free it; the next request empties or frees it.
    TStream* GetStream(const QString& AUrl);
    // Posts ASource from its current position; the stream stays the caller's.
    QString Post(const QString& AUrl, TStream& ASource);
    // Posts the UTF-8 bytes of ASource.
    QString Post(const QString& AUrl, const QString& ASource);
    // Posts the lines in the ANSI code page, each followed by CR LF.
    QString Post(const QString& AUrl, const QStringList& ASource);
    // A multipart form: field "upload" = "Upload" and the file field "userfile"
    // named FileName holding ASource from its current position.
    QString PostFile(const QString& AUrl, std::unique_ptr<TStream> ASource, const QString& FileName);

    // The service credentials from the "CONFIG" section of "VARUZI.INI".
    void SetDnaPass();

private:
    void pagPreparedHeaders(TElHTTPSClient& Sender, QStringList& Headers);
    void seteo_proxy();
    QString SsText() const;
    void EmptySs();

    std::unique_ptr<TStringStream> Ss;
    std::unique_ptr<TElCookieManager> ECookieManager;

public:
    int httpRes = 0;          // status of the last request, 404 after a caught failure
    QStringList CustomHeaders; // lines added to every request
    QString SoapAction;        // one whole header line added to every request when set
};
