#include "tests/db/DbTestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace DbTestEnv {

namespace {

struct Env {
    QTemporaryDir dir;
    std::unique_ptr<OdbcIni> odbc;

    Env()
    {
        if (!dir.isValid())
            qFatal("no temporary directory");
        // The HTTP client of every connection reads its proxy settings here.
        qputenv("TOLVANE_REGISTRY_DIR", QFile::encodeName(dir.filePath(QStringLiteral("registry"))));
        // The loopback services are reached directly, whatever proxy the machine sets.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            qunsetenv(name);
        odbc = std::make_unique<OdbcIni>(dir.filePath(QStringLiteral("odbc")));
    }
};

Env& Instance()
{
    static Env env;
    return env;
}

// Sets the private places up before the first test, so that no test of this
// binary reaches the user's own registry or data sources.
class Setup : public testing::Environment {
public:
    void SetUp() override { Instance(); }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new Setup);

} // namespace

OdbcIni& Odbc()
{
    return *Instance().odbc;
}

QString Dir()
{
    return Instance().dir.path();
}

void AddSqliteDriverNamed(const QString& name)
{
    Odbc(); // the driver file exists before anything is appended to it
    QFile file(Dir() + QStringLiteral("/odbc/sys/odbcinst.ini"));
    if (!file.open(QIODevice::Append))
        qFatal("cannot extend odbcinst.ini");
    const QString section = QStringLiteral("[%1]\nDriver=%2\n\n")
                                .arg(name, OdbcIni::DriverLibrary(QStringLiteral("libsqlite3odbc.so")));
    file.write(section.toUtf8());
}

QString AddSqliteSource(const QString& dsn, const QString& driver, OdbcIni::Scope scope)
{
    const QString path = Dir() + QStringLiteral("/") + dsn + QStringLiteral(".db");
    if (driver.isEmpty())
        Odbc().AddSqliteDsn(dsn, path, scope);
    else
        Odbc().AddDsn(dsn, driver, {{QStringLiteral("Database"), path}}, scope);
    return path;
}

} // namespace DbTestEnv
