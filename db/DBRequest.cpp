#include "db/DBRequest.h"

#include "db/RequestText.h"
#include "platform/Classes.h"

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
