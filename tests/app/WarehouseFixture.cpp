/*
 * Builds fixture databases and a private ODBC registration for them. SQLite files are filled
 * through the sqlite3 tool, or a database on a MariaDB server through the mariadb client, each
 * from warehouse.sql. Both paths end in WriteIniFiles, which writes odbcinst.ini, an empty
 * odbc.ini and user.ini into the fixture's temporary directory; Environment and ApplyToThisProcess
 * point ODBCSYSINI and ODBCINI there. A failure leaves its text in problem_, and each later step
 * checks it and stops. SharedWarehouse keeps one fixture per engine for the whole program.
 */
#include "WarehouseFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <map>
#include <memory>

namespace {

// Returns the path in the first listed directory that holds the file. When none does, the result
// is an empty string, which WriteIniFiles reports as the driver not being installed.
QString DriverLibrary(const QString& fileName)
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc",
                            "/usr/local/lib"}) {
        const QString path = QString::fromLatin1(dir) + u'/' + fileName;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

// Truncates any earlier content. Returns false when the file cannot be opened or the write fails.
bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

// Runs a tool with the SQL on its standard input; the error text, empty on success.
QString RunSql(const QString& program, const QStringList& arguments, const QByteArray& sql)
{
    QProcess process;
    process.start(program, arguments);
    // The tool has ten seconds to start and sixty to finish. A crash counts as a failure whatever
    // the exit code, and the message then carries the tool's standard error.
    if (!process.waitForStarted(10000))
        return program + QStringLiteral(" does not start");
    process.write(sql);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" does not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

QString Env(const char* name)
{
    return qEnvironmentVariable(name);
}

// Signs in as root through the server's socket. --no-defaults keeps any option files from changing
// these settings.
QStringList MariaDbRootArguments(const MariaDbServer& server)
{
    return {u"--no-defaults"_qs, u"--socket="_qs + server.socket, u"-uroot"_qs, u"--default-character-set=utf8mb4"_qs};
}

} // namespace

const char* EngineName(Engine engine)
{
    return engine == Engine::Sqlite ? "Sqlite" : "MariaDb";
}

QString FixturePath(const QString& name)
{
    // TOLVANE_SOURCE_DIR is a string literal, joined at compile time to the data directory path.
    return QStringLiteral(TOLVANE_SOURCE_DIR "/tests/app/data/") + name;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which RunSql then sends as empty input.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

MariaDbServer MariaDbServer::FromEnvironment()
{
    return {Env("TOLVANE_MARIADB_HOST"), Env("TOLVANE_MARIADB_PORT"), Env("TOLVANE_MARIADB_SOCKET")};
}

// When the temporary directory could not be made, nothing is loaded and Ready() stays false.
WarehouseFixture::WarehouseFixture(Engine engine, const MariaDbServer& server) : engine_(engine), server_(server)
{
    if (!dir_.isValid()) {
        problem_ = u"no temporary directory"_qs;
        return;
    }
    if (engine == Engine::Sqlite)
        LoadSqlite();
    else
        LoadMariaDb();
}

WarehouseFixture::~WarehouseFixture()
{
    // mariaDatabase_ stays set only when the setup statements succeeded, so the drop runs just for
    // a database this fixture created.
    if (!mariaDatabase_.isEmpty())
        RunSql(u"mariadb"_qs, MariaDbRootArguments(server_), "DROP DATABASE IF EXISTS " + mariaDatabase_.toUtf8() + ";");
}

void WarehouseFixture::LoadSqlite()
{
    // sqlite3 creates the database file and runs the whole script against it from standard input.
    const QString database = dir_.filePath(u"warehouse.db"_qs);
    problem_ = RunSql(u"sqlite3"_qs, {database}, ReadFile(FixturePath(u"warehouse.sql"_qs)));
    if (!problem_.isEmpty())
        return;
    WriteIniFiles(u"SQLite3 (MySQL dialect)"_qs, u"libsqlite3odbc.so"_qs, u"Database="_qs + database + u'\n');
    if (!problem_.isEmpty())
        return;
    // More sources for the ways a report fails: the same warehouse under a
    // driver name that names no engine (no date literals), a database without
    // the warehouse's tables, and one whose stock table lacks a column.
    const QString withoutColumn = dir_.filePath(u"nocolumn.db"_qs);
    problem_ = RunSql(u"sqlite3"_qs, {withoutColumn},
                      ReadFile(FixturePath(u"warehouse.sql"_qs)) + "\nALTER TABLE carga001 DROP COLUMN bl;\n");
    if (!problem_.isEmpty())
        return;
    // These sections are appended after WriteIniFiles wrote the files, so the main driver and
    // source stay first. The library path was already found for the main driver, so it is not
    // checked for empty again.
    const QString library = DriverLibrary(u"libsqlite3odbc.so"_qs);
    QFile drivers(dir_.filePath(u"odbcinst.ini"_qs));
    QFile sources(dir_.filePath(u"user.ini"_qs));
    if (!drivers.open(QIODevice::Append) || !sources.open(QIODevice::Append)) {
        problem_ = u"cannot write the ODBC ini files"_qs;
        return;
    }
    drivers.write(u"\n[SQLite3 (plain)]\nDriver=%1\n"_qs.arg(library).toUtf8());
    sources.write(u"\n[%1]\nDriver=SQLite3 (plain)\nDatabase=%2\n"_qs.arg(DsnWithoutDialect(), database).toUtf8());
    // No statement here creates empty.db, so this source has none of the warehouse's tables.
    sources.write(u"\n[%1]\nDriver=SQLite3 (MySQL dialect)\nDatabase=%2\n"_qs
                      .arg(DsnWithoutTables(), dir_.filePath(u"empty.db"_qs))
                      .toUtf8());
    sources.write(u"\n[%1]\nDriver=SQLite3 (MySQL dialect)\nDatabase=%2\n"_qs.arg(DsnWithoutColumn(), withoutColumn).toUtf8());
}

void WarehouseFixture::LoadMariaDb()
{
    // An empty host means FromEnvironment found no TOLVANE_MARIADB_HOST.
    if (server_.host.isEmpty()) {
        problem_ = u"no MariaDB server: TOLVANE_MARIADB_HOST is not set (scripts/test starts one)"_qs;
        return;
    }
    // The report signs in as sysdba, so the user is made over the root socket.
    mariaDatabase_ = u"report_e2e_"_qs + QString::number(QCoreApplication::applicationPid());
    const QByteArray setup = "CREATE DATABASE " + mariaDatabase_.toUtf8() +
                             " CHARACTER SET utf8mb4;\n"
                             "CREATE USER IF NOT EXISTS 'sysdba'@'127.0.0.1' IDENTIFIED BY 'quorvilta';\n"
                             "CREATE USER IF NOT EXISTS 'sysdba'@'localhost' IDENTIFIED BY 'quorvilta';\n"
                             "GRANT SELECT ON " + mariaDatabase_.toUtf8() + ".* TO 'sysdba'@'127.0.0.1';\n"
                             "GRANT SELECT ON " + mariaDatabase_.toUtf8() + ".* TO 'sysdba'@'localhost';\n";
    problem_ = RunSql(u"mariadb"_qs, MariaDbRootArguments(server_), setup);
    if (!problem_.isEmpty()) {
        mariaDatabase_.clear();
        return;
    }
    // The database name as the last argument makes it the default database for the script's
    // statements.
    problem_ = RunSql(u"mariadb"_qs, MariaDbRootArguments(server_) << mariaDatabase_,
                      ReadFile(FixturePath(u"warehouse.sql"_qs)));
    if (problem_.isEmpty())
        WriteIniFiles(u"MariaDB (MySQL dialect)"_qs, u"libmaodbc.so"_qs,
                      u"Server=%1\nPort=%2\nDatabase=%3\n"_qs.arg(server_.host, server_.port, mariaDatabase_));
}

void WarehouseFixture::WriteIniFiles(const QString& driverName, const QString& library, const QString& sourceKeys)
{
    const QString path = DriverLibrary(library);
    if (path.isEmpty()) {
        problem_ = u"ODBC driver "_qs + library + u" not installed"_qs;
        return;
    }
    // The && chain stops at the first file that cannot be written. user.ini holds the Dsn()
    // section, with the driver name and the engine's own keys.
    const bool written =
        WriteText(dir_.filePath(u"odbcinst.ini"_qs), u"[%1]\nDriver=%2\nThreading=0\n"_qs.arg(driverName, path)) &&
        WriteText(dir_.filePath(u"odbc.ini"_qs), QString()) &&
        WriteText(dir_.filePath(u"user.ini"_qs), u"[%1]\nDriver=%2\n%3"_qs.arg(Dsn(), driverName, sourceKeys));
    if (!written)
        problem_ = u"cannot write the ODBC ini files"_qs;
}

QProcessEnvironment WarehouseFixture::Environment() const
{
    // Starts from this process's environment and overrides only these five variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ODBCSYSINI"_qs, dir_.path());
    env.insert(u"ODBCINI"_qs, dir_.filePath(u"user.ini"_qs));
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"LC_ALL"_qs, u"C.UTF-8"_qs);
    env.insert(u"TOLVANE_REGISTRY_DIR"_qs, dir_.filePath(u"registry"_qs));
    return env;
}

// Sets only the two ODBC variables. The platform, locale and registry variables that Environment
// adds are left alone.
void WarehouseFixture::ApplyToThisProcess() const
{
    qputenv("ODBCSYSINI", dir_.path().toUtf8());
    qputenv("ODBCINI", dir_.filePath(u"user.ini"_qs).toUtf8());
}

void WriteRequest(const QString& dir, const TRequest& request)
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Request>\n"_qs;
    // Empty values are skipped, and the rest go through toHtmlEscaped so that "&" or "<" in a
    // value stays text.
    const auto element = [&xml](const QString& name, const QString& value) {
        if (!value.isEmpty())
            xml += u"  <%1>%2</%1>\n"_qs.arg(name, value.toHtmlEscaped());
    };
    element(u"Alias"_qs, request.alias);
    element(u"Consignatario"_qs, request.consignatario);
    element(u"Cliente"_qs, request.cliente);
    element(u"Desde"_qs, request.desde);
    element(u"Hasta"_qs, request.hasta);
    element(u"DirectorioDestino"_qs, request.directorio);
    xml += u"</Request>\n"_qs;
    WriteText(QDir(dir).filePath(u"REQUEST.XML"_qs), xml);
}

WarehouseFixture& SharedWarehouse(Engine engine)
{
    // The map is a function-local static, so a fixture lives until static destruction at program
    // exit, when the MariaDB database is dropped. operator[] inserts a null pointer on first use,
    // and that empty pointer triggers the construction.
    static std::map<Engine, std::unique_ptr<WarehouseFixture>> fixtures;
    auto& fixture = fixtures[engine];
    if (!fixture)
        fixture = std::make_unique<WarehouseFixture>(engine);
    return *fixture;
}
