#pragma once
// The registered ODBC data sources: which driver a data source name is set up for.
#include <QString>

namespace OdbcDataSources {

// The driver description registered for the data source dsn (names compared
// without regard to case, as the driver manager does), looked up among the
// user's data sources first and, when that gives nothing, among the system's.
// Empty when dsn is empty or registered nowhere.
QString DriverDescription(const QString& dsn);

} // namespace OdbcDataSources
