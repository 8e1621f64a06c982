#pragma once
// Private ODBC registrations for tests and scripts: writes odbcinst.ini (the
// SQLite, MariaDB and MDB Tools drivers) and the system and user odbc.ini files
// into a directory of the caller, and points unixODBC at them through ODBCSYSINI
// and ODBCINI. With ODBCSYSINI set, /etc/odbcinst.ini is not read at all.
//
// unixODBC fixes the place of the system files (ODBCSYSINI) for the whole
// process when the process makes its first ODBC environment: make the OdbcIni
// before anything opens a connection or lists data sources (a gtest global
// environment does that), and use one per process. The user file (ODBCINI) and
// the contents of both are read again on every lookup, so data sources added
// later are seen at once.
#include <QMap>
#include <QString>

class OdbcIni {
public:
    enum class Scope { User, System };

    // Registered driver names. The engine kind of a data source comes from its
    // driver's registered name, so each library is registered twice: under its
    // plain name and under one holding "MySQL" (the MYSQL dialect, whose ISO date
    // literals SQLite's text dates take as well).
    static const char* const SqliteDriver;       // "SQLite3"
    static const char* const SqliteMySqlDriver;  // "SQLite3 (MySQL dialect)"
    static const char* const MariaDbDriver;      // "MariaDB Unicode"
    static const char* const MariaDbMySqlDriver; // "MariaDB (MySQL dialect)"
    static const char* const MdbDriver;          // "MDBTools"

    // Writes odbcinst.ini and empty odbc.ini files under dir and sets the
    // environment variables. dir must outlive every connection made through it.
    explicit OdbcIni(const QString& dir);

    // dir/sys holds odbcinst.ini and the system odbc.ini; dir/user/odbc.ini the user's.
    QString SystemIniPath() const;
    QString UserIniPath() const;

    // Adds a data source with the given keys (besides Driver) and rewrites the file.
    void AddDsn(const QString& name, const QString& driver, const QMap<QString, QString>& keys,
                Scope scope = Scope::User);
    void AddSqliteDsn(const QString& name, const QString& databaseFile, Scope scope = Scope::User,
                      const QString& driver = QLatin1String(SqliteDriver));
    // A data source on the MariaDB test server of scripts/lib/mariadb.sh, on its
    // database or the one named; false (nothing written) when
    // TOLVANE_MARIADB_HOST is not set. Its sessions keep the server's default
    // SQL mode, as a real warehouse's do.
    bool AddMariaDbDsn(const QString& name, Scope scope = Scope::User, const QString& database = QString(),
                       const QString& driver = QLatin1String(MariaDbDriver));
    void AddMdbDsn(const QString& name, const QString& mdbFile, Scope scope = Scope::User);

    // Whether the MariaDB test server is there, and its settings.
    static bool MariaDbAvailable();
    static QString MariaDbUser();
    static QString MariaDbPassword();
    // A connection string straight to the test server, without a data source.
    static QString MariaDbConnectionString();

    // Driver files, found where the Debian packages put them.
    static QString DriverLibrary(const QString& fileName);

private:
    void WriteDrivers() const;
    void WriteSources(Scope scope) const;

    QString dir_;
    QMap<QString, QMap<QString, QString>> userSources_;
    QMap<QString, QMap<QString, QString>> systemSources_;
};
