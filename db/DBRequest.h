#pragma once
// The request object of the remote access kind: one small XML document per
// operation, posted to the remote database service by the HTTP client.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class THttpsClient;
class TMemoryStream;

// What a request asks of the service; the document carries its word.
enum TDBAction : std::uint8_t {
    DbConnect = 0, // "CONNECT": sign in
    DbActive = 1,  // "ACTIVE": run a query and send back its rows
    DbExecSql = 2, // "EXECSQL": run a command
};

class TDBRequest {
public:
    // Makes the HTTP client, which reads (and creates when missing) the proxy
    // settings in the registry; its errors leave the constructor.
    TDBRequest();
    ~TDBRequest();
    TDBRequest(const TDBRequest&) = delete;
    TDBRequest& operator=(const TDBRequest&) = delete;

    // Writes the request document for Operacion into Ms. A null Ms gets a new
    // stream, which the caller then owns; an existing one is emptied first. On
    // return Ms holds exactly the document, positioned at 0.
    void CreateRequest(TDBAction Operacion, std::unique_ptr<TMemoryStream>& Ms) const;
    void CreateRequest(TDBAction Operacion, TMemoryStream& Ms) const;

    // Posts Ms from its start to Host and returns the response body read in the
    // ANSI code page, whatever the HTTP status. Transport errors propagate.
    QString Execute(TMemoryStream& Ms);

    // The status of the last exchange (0 before the first).
    int HttpStatus() const;

    QString Alias;    // database name at the service
    QString UserName; // sent as Username
    QString Password; // sent in clear text
    QString Host;     // URL every request is posted to
    QStringList Query; // SQL lines of the next request

private:
    std::unique_ptr<THttpsClient> Pag;
};
