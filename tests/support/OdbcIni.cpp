/*
 * Sets up a private unixODBC configuration for tests. The constructor creates dir/sys and
 * dir/user, writes odbcinst.ini and two empty odbc.ini files, and only then sets ODBCSYSINI,
 * ODBCINSTINI and ODBCINI to point at them. Each Add*Dsn call goes through AddDsn, which stores
 * the section in the in-memory map for its scope and then rewrites that scope's whole file from
 * the map, so the file always matches the map. The MariaDB settings are read from
 * TOLVANE_MARIADB_* environment variables each time they are needed.
 */
#include "tests/support/OdbcIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

const char* const OdbcIni::SqliteDriver = "SQLite3";
const char* const OdbcIni::SqliteMySqlDriver = "SQLite3 (MySQL dialect)";
const char* const OdbcIni::MariaDbDriver = "MariaDB Unicode";
const char* const OdbcIni::MariaDbMySqlDriver = "MariaDB (MySQL dialect)";
const char* const OdbcIni::MdbDriver = "MDBTools";

namespace {

// Truncates any earlier contents, so each call replaces the whole file. If the file cannot be
// opened, the process is stopped through qFatal.
void WriteFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
}

// Keys come out in QMap order, which is sorted by key. For example, name "x" with keys {Driver=d,
// Database=f} gives "[x]\nDatabase=f\nDriver=d\n\n"; the trailing blank line separates sections.
QString Section(const QString& name, const QMap<QString, QString>& keys)
{
    QString text = QLatin1Char('[') + name + QStringLiteral("]\n");
    for (auto it = keys.begin(); it != keys.end(); ++it)
        text += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
    return text + QLatin1Char('\n');
}

} // namespace

QString OdbcIni::DriverLibrary(const QString& fileName)
{
    // Searched in order and the first existing path wins, so the architecture-specific Debian
    // directories take precedence over /usr/lib64 and /usr/lib.
    static const char* const dirs[] = {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                                       "/usr/lib/odbc", "/usr/lib64", "/usr/lib"};
    for (const char* dir : dirs) {
        const QString path = QLatin1String(dir) + QLatin1Char('/') + fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return fileName; // let the loader look for it
}

OdbcIni::OdbcIni(const QString& dir) : dir_(dir)
{
    // mkpath creates missing parents and succeeds if the directory already exists.
    QDir().mkpath(dir_ + QStringLiteral("/sys"));
    QDir().mkpath(dir_ + QStringLiteral("/user"));
    WriteDrivers();
    // Both source maps are still empty here, so these calls write empty odbc.ini files.
    WriteSources(Scope::System);
    WriteSources(Scope::User);
    // Set after every file has been written. ODBCINSTINI is a bare file name, so the file it names
    // is the odbcinst.ini inside the ODBCSYSINI directory.
    qputenv("ODBCSYSINI", QFile::encodeName(dir_ + QStringLiteral("/sys")));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(UserIniPath()));
}

QString OdbcIni::SystemIniPath() const
{
    return dir_ + QStringLiteral("/sys/odbc.ini");
}

QString OdbcIni::UserIniPath() const
{
    return dir_ + QStringLiteral("/user/odbc.ini");
}

void OdbcIni::WriteDrivers() const
{
    // The same section is registered under both the plain SQLite name and the MySQL-dialect name,
    // so both names load one library.
    const QMap<QString, QString> sqlite = {{QStringLiteral("Description"), QStringLiteral("SQLite3 ODBC Driver")},
                                           {QStringLiteral("Driver"), DriverLibrary(QStringLiteral("libsqlite3odbc.so"))},
                                           {QStringLiteral("Threading"), QStringLiteral("0")}};
    const QMap<QString, QString> mariadb = {
        {QStringLiteral("Description"), QStringLiteral("MariaDB Connector/ODBC(Unicode)")},
        {QStringLiteral("Driver"), DriverLibrary(QStringLiteral("libmaodbc.so"))},
        {QStringLiteral("Threading"), QStringLiteral("0")}};
    QString text;
    text += Section(QLatin1String(SqliteDriver), sqlite);
    text += Section(QLatin1String(SqliteMySqlDriver), sqlite);
    text += Section(QLatin1String(MariaDbDriver), mariadb);
    text += Section(QLatin1String(MariaDbMySqlDriver), mariadb);
    text += Section(QLatin1String(MdbDriver), {{QStringLiteral("Description"), QStringLiteral("MDBTools Driver")},
                                               {QStringLiteral("Driver"), DriverLibrary(QStringLiteral("libmdbodbc.so"))},
                                               {QStringLiteral("FileUsage"), QStringLiteral("1")}});
    WriteFile(dir_ + QStringLiteral("/sys/odbcinst.ini"), text);
}

void OdbcIni::WriteSources(Scope scope) const
{
    // Any scope other than User is treated as System.
    const auto& sources = scope == Scope::User ? userSources_ : systemSources_;
    QString text;
    for (auto it = sources.begin(); it != sources.end(); ++it)
        text += Section(it.key(), it.value());
    WriteFile(scope == Scope::User ? UserIniPath() : SystemIniPath(), text);
}

void OdbcIni::AddDsn(const QString& name, const QString& driver, const QMap<QString, QString>& keys, Scope scope)
{
    QMap<QString, QString> section = keys;
    // Inserted after copying the keys, so a Driver entry passed in keys is overridden. Reusing a
    // name replaces that data source's earlier section.
    section.insert(QStringLiteral("Driver"), driver);
    (scope == Scope::User ? userSources_ : systemSources_).insert(name, section);
    // Rewrites only the file for this scope; the other file is left unchanged.
    WriteSources(scope);
}

void OdbcIni::AddSqliteDsn(const QString& name, const QString& databaseFile, Scope scope, const QString& driver)
{
    AddDsn(name, driver, {{QStringLiteral("Database"), databaseFile}}, scope);
}

bool OdbcIni::MariaDbAvailable()
{
    return !qEnvironmentVariableIsEmpty("TOLVANE_MARIADB_HOST");
}

QString OdbcIni::MariaDbUser()
{
    return qEnvironmentVariable("TOLVANE_MARIADB_USER");
}

QString OdbcIni::MariaDbPassword()
{
    return qEnvironmentVariable("TOLVANE_MARIADB_PASSWORD");
}

bool OdbcIni::AddMariaDbDsn(const QString& name, Scope scope, const QString& database, const QString& driver)
{
    // Returns before AddDsn, so neither the map nor any file changes.
    if (!MariaDbAvailable())
        return false;
    AddDsn(name, driver,
           {{QStringLiteral("Server"), qEnvironmentVariable("TOLVANE_MARIADB_HOST")},
            {QStringLiteral("Port"), qEnvironmentVariable("TOLVANE_MARIADB_PORT")},
            {QStringLiteral("Database"),
             database.isEmpty() ? qEnvironmentVariable("TOLVANE_MARIADB_DATABASE") : database}},
           scope);
    return true;
}

void OdbcIni::AddMdbDsn(const QString& name, const QString& mdbFile, Scope scope)
{
    AddDsn(name, QLatin1String(MdbDriver), {{QStringLiteral("Database"), mdbFile}}, scope);
}

QString OdbcIni::MariaDbConnectionString()
{
    // The driver name contains a space, so it is wrapped in braces. The six values fill %1 to %6
    // in order.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6")
        .arg(QLatin1String(MariaDbDriver), qEnvironmentVariable("TOLVANE_MARIADB_HOST"),
             qEnvironmentVariable("TOLVANE_MARIADB_PORT"), qEnvironmentVariable("TOLVANE_MARIADB_DATABASE"),
             MariaDbUser(), MariaDbPassword());
}
