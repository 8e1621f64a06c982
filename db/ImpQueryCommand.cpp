// Commands of the query object, and the remote exchange it shares with opening.
#include "db/ImpQuery.h"

#include "platform/AdoDb.h"
#include "platform/Classes.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"

QString TImpQuery::ExecSQL()
{
    QString consulta;
    QString answer;
    if (Tipo == BDSqlConn) {
        if (log)
            add_log(ConsSql->SQL());
        consulta = Strings::Text(ConsSql->SQL());
        ConsSql->ExecSQL(false);
    }
    if (Tipo == BDAdo) {
        if (log)
            add_log(consAdo->SQL());
        consulta = Strings::Text(consAdo->SQL());
        consAdo->ExecSQL();
    }
    if (Tipo == BDFireDac) {
        if (log)
            add_log(ConsFDc->SQL());
        consulta = Strings::Text(ConsFDc->SQL());
        ConsFDc->ExecSQL();
    }
    if (Tipo == BdWebData) {
        if (log)
            add_log(WebSql);
        consulta = Strings::Text(WebSql);
        answer = RemoteRequest(DbExecSql);
    }
    AfterCommand(consulta);
    return answer;
}

// One request through the connection's request object, whose Query list all the
// query objects of the connection share; the answer text as it came.
QString TImpQuery::RemoteRequest(TDBAction action)
{
    TDBRequest& request = *Database->Request;
    auto Ms = std::make_unique<TMemoryStream>();
    request.Query = WebSql;
    request.CreateRequest(action, *Ms);
    return request.Execute(*Ms);
}
