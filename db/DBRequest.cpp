/*
 * Builds request documents in memory streams and posts them through the HTTP client that the
 * object owns for its whole life. CreateRequest fills a stream from the public fields as they
 * stand at the call, Execute posts it, and HttpStatus then reads the status that the post left in
 * the client.
 */
#include "db/DBRequest.h"

#include "db/RequestText.h"
#include "https/HttpsClient.h"
#include "platform/Classes.h"

TDBRequest::TDBRequest()
    : Pag(std::make_unique<THttpsClient>())
{
}

TDBRequest::~TDBRequest() = default;

void TDBRequest::CreateRequest(TDBAction Operacion, std::unique_ptr<TMemoryStream>& Ms) const
{
    if (!Ms)
        Ms = std::make_unique<TMemoryStream>();
    CreateRequest(Operacion, *Ms);
}

void TDBRequest::CreateRequest(TDBAction Operacion, TMemoryStream& Ms) const
{
    const QByteArray document = RequestText::Document(Alias, UserName, Password, Operacion,
                                                      RequestText::EncodedQuery(Query));
    Ms.Clear();
    Ms.WriteBytes(document);
    Ms.SetPosition(0);
}

QString TDBRequest::Execute(TMemoryStream& Ms)
{
    Ms.SetPosition(0);
    return Pag->Post(Host, Ms);
}

int TDBRequest::HttpStatus() const
{
    return Pag->httpRes;
}
