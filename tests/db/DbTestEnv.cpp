#include "tests/db/DbTestEnv.h"

#include <QFile>
#include <QTemporaryDir>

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
        odbc = std::make_unique<OdbcIni>(dir.filePath(QStringLiteral("odbc")));
    }
};

Env& Instance()
{
    static Env env;
    return env;
}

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
