#pragma once
// What the database tests share in one process: private ODBC registrations and
// registry hives in a temporary directory, made on first use.
#include "tests/support/OdbcIni.h"

#include <QString>

namespace DbTestEnv {

OdbcIni& Odbc();
QString Dir(); // the temporary directory, for test files

// Registers one more driver (its library the SQLite ODBC driver) under name, so a
// data source can name a driver that hits a given engine kind and still connect.
void AddSqliteDriverNamed(const QString& name);

// A data source on a new SQLite file in the temporary directory; the file's path.
QString AddSqliteSource(const QString& dsn, const QString& driver = QString(),
                        OdbcIni::Scope scope = OdbcIni::Scope::User);

} // namespace DbTestEnv
