#pragma once
// One set of ODBC registrations for the whole test process: a SQLite database
// file and, when the test server runs, a private MariaDB database, each behind
// a user data source. Made on first use, removed when the process ends.
// unixODBC settles where its system files are when the process makes its first
// ODBC environment (the first opening or data source listing), so every test
// that opens a connection calls Get() before it; tests that open nothing leave
// it alone, and so do the helper processes some tests of this binary start.
#include "platform/Odbc.h"
#include "tests/support/OdbcIni.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

enum class Engine { SQLite, MariaDB };

class OdbcTestSetup {
public:
    static OdbcTestSetup& Get();
    ~OdbcTestSetup();

    OdbcIni& Ini() { return *ini_; }
    QString Dir() const { return dir_.path(); }
    bool Has(Engine engine) const { return engine == Engine::SQLite || mariaDbDatabase_.size() > 0; }
    QString Dsn(Engine engine) const;
    // "DSN=...;UID=...;PWD=..." for the engine.
    QString ConnectionString(Engine engine) const;
    QString User(Engine engine) const;
    QString Password(Engine engine) const;

    // Runs statements on a connection of its own (setting up test tables).
    void Run(Engine engine, const QStringList& statements);

private:
    OdbcTestSetup();
    QTemporaryDir dir_;
    std::unique_ptr<OdbcIni> ini_;
    QString mariaDbDatabase_;
};

QString EngineName(Engine engine);

// Skips the current test when the engine is not there (MariaDB without its server).
#define SKIP_WITHOUT(engine)                                                                        \
    if (!OdbcTestSetup::Get().Has(engine))                                                          \
    GTEST_SKIP() << "MariaDB test server not running (TOLVANE_MARIADB_HOST unset; scripts/test starts it)"
