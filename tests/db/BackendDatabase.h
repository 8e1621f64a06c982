#pragma once
// One private, empty database per test for each engine and access kind that the
// query object serves: a new SQLite file, a MariaDB database of its own (so that
// fixed table names such as TABLESUPDATE do not meet those of other tests), or
// the remote service on loopback with its own SQLite file.
#include "db/DBobj.h"
#include "db/ImpQuery.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class RemoteService;

enum class Engine { Sqlite, MariaDb, Remote };

struct Backend {
    const char* label;
    TDBAccess kind;
    Engine engine;
};

// SQLite and MariaDB under ADO, dbExpress and FireDAC, and the remote kind.
std::vector<Backend> AllBackends();
// Those whose failing statements raise (the remote service answers a text instead).
std::vector<Backend> LocalBackends();
std::string BackendName(const testing::TestParamInfo<Backend>& info);

class BackendDatabase {
public:
    explicit BackendDatabase(const Backend& backend);
    ~BackendDatabase();
    BackendDatabase(const BackendDatabase&) = delete;
    BackendDatabase& operator=(const BackendDatabase&) = delete;

    // Why the engine is not there (a test then skips); empty when it is.
    QString SkipReason() const { return skip_; }
    // Why the database could not be made or reached; empty when all is well.
    QString Failure() const { return failure_; }

    const Backend& Kind() const { return backend_; }
    bool Remote() const { return backend_.engine == Engine::Remote; }
    TDBParameters Parameters() const { return parameters_; }
    QString Host() const { return host_; } // the service's URL, empty for the local kinds

    // The connection made by the constructor, and further ones on the same database.
    DBConn& Connection() { return *connection_; }
    std::unique_ptr<DBConn> Connect() const; // raises EDatabaseError when it does not connect

    // Requests the remote service has received so far; 0 for the local kinds.
    int RequestCount() const;

private:
    void MakeSqlite();
    void MakeMariaDb();
    void MakeRemote();

    Backend backend_;
    TDBParameters parameters_;
    QString host_;
    QString mariaDbName_;
    std::unique_ptr<RemoteService> service_;
    std::unique_ptr<DBConn> connection_;
    QString skip_;
    QString failure_;
};

// A fixture parameterized by backend: a fresh database per test.
class BackendTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override { db.reset(); }

    // Runs sql as a command on q; for the remote kind the service's answer must
    // say it went through.
    void Run(TImpQuery& q, const QStringList& sql);
    void Run(const QString& sql);
    // The first column of the rows of a query, as text (NULL as "<null>").
    QStringList Column(const QString& sql);
    // Whether a query opens at all and gives columns (a query that fails raises,
    // on the remote kind too).
    bool Opens(const QString& sql);

    std::unique_ptr<BackendDatabase> db;
    std::unique_ptr<TImpQuery> admin; // on db's connection, for set-up and checks
};
