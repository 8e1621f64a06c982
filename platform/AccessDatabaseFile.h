#pragma once
// Access database files (.mdb, .accdb), which the MDB Tools driver opens.
#include <QString>

namespace AccessDatabaseFile {

// Raises EDatabaseError when the file can be read but does not begin as an
// Access database does (an empty file, a text). The driver would take such a
// file and fail only at the first query. A file that is missing or cannot be
// read is left to the driver, which reports it.
void CheckIsAccessDatabase(const QString& path);

} // namespace AccessDatabaseFile
