#pragma once
// A fixture warehouse reached through a private ODBC registration, and running
// the real program on it.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// The engines the report runs on in the tests.
enum class Engine { Sqlite, MariaDb };
const char* EngineName(Engine engine);
inline void PrintTo(Engine engine, std::ostream* os) { *os << EngineName(engine); }

// Where a MariaDB server listens; by default the one scripts/test starts.
struct MariaDbServer {
    QString host;
    QString port;
    QString socket; // the root account signs in through it
    static MariaDbServer FromEnvironment();
};

class WarehouseFixture {
public:
    // Loads tests/app/data/warehouse.sql into a new database of the engine and
    // registers it as data source Dsn() under a driver name holding "MySQL".
    // Ready() is false, with the reason in Problem(), when the engine is missing.
    explicit WarehouseFixture(Engine engine, const MariaDbServer& server = MariaDbServer::FromEnvironment());
    ~WarehouseFixture();
    WarehouseFixture(const WarehouseFixture&) = delete;
    WarehouseFixture& operator=(const WarehouseFixture&) = delete;

    bool Ready() const { return problem_.isEmpty(); }
    const QString& Problem() const { return problem_; }
    static QString Dsn() { return QStringLiteral("DepositoDePrueba"); }
    // SQLite only: the warehouse under a driver name that names no engine, and an
    // empty database.
    static QString DsnWithoutDialect() { return QStringLiteral("DepositoSinDialecto"); }
    static QString DsnWithoutTables() { return QStringLiteral("DepositoVacio"); }
    // SQLite only: the warehouse without the column bl of carga001.
    static QString DsnWithoutColumn() { return QStringLiteral("DepositoSinColumna"); }
    QString Dir() const { return dir_.path(); }

    // The environment a program needs to find the data source: the private ini
    // files, the offscreen platform and a locale that writes dates with "/".
    QProcessEnvironment Environment() const;
    // The same variables, set in this process.
    void ApplyToThisProcess() const;

private:
    void LoadSqlite();
    void LoadMariaDb();
    void WriteIniFiles(const QString& driverName, const QString& library, const QString& sourceKeys);

    Engine engine_;
    MariaDbServer server_;
    QTemporaryDir dir_;
    QString problem_;
    QString mariaDatabase_;
};

// One warehouse per engine for the whole test program, made on first use;
// unixODBC keeps what it read of the ini files, so their place must not move.
WarehouseFixture& SharedWarehouse(Engine engine);

// A request file named REQUEST.XML in dir (a name the program finds whatever
// letter case it uses for the path); empty values leave their element out.
struct TRequest {
    QString alias = WarehouseFixture::Dsn();
    QString consignatario;
    QString cliente;
    QString desde;
    QString hasta;
    QString directorio;
};
void WriteRequest(const QString& dir, const TRequest& request);

QByteArray ReadFile(const QString& path);
QString FixturePath(const QString& name); // a file of tests/app/data
