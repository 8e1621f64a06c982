#pragma once
// A MariaDB server of one test's own, started as scripts/lib/mariadb.sh starts
// the suite's, so that the test may kill it without harm to the other tests.
#include "WarehouseFixture.h"

#include <QString>

class PrivateMariaDb {
public:
    PrivateMariaDb();
    ~PrivateMariaDb();
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    const QString& Problem() const { return problem_; }
    const MariaDbServer& Server() const { return server_; }
    // Runs SQL as root and gives its output (empty on failure).
    QByteArray Query(const QString& sql) const;
    // Kills the server as a crash would (SIGKILL) and waits until it is gone.
    void Kill();

private:
    QString problem_;
    MariaDbServer server_;
    qint64 pid_ = 0;
    QString dir_;
};
