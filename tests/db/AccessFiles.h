#pragma once
// The real Access database files that scripts/test fetches into the directory
// named by TOLVANE_TEST_MDB_DIR (fruit.mdb and node-adodb.mdb), and what
// mdb-export, the MDB Tools exporter, prints of their tables: the reference the
// program's own reading is compared with.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace AccessFiles {

// The directory of the files; empty when the variable is not set (the test
// binary was run outside scripts/test).
QString Dir();
QString Path(const QString& fileName);

// One cell as mdb-export prints it; no value for NULL.
using Cell = std::optional<QString>;

struct Table {
    QStringList columns;
    std::vector<std::vector<Cell>> rows;
};

// Runs mdb-export on a table of the file. Dates and times are asked for as
// "yyyy-MM-dd hh:mm:ss" (its default is the locale's, with two-digit years);
// booleans come as 1 and 0. Raises std::runtime_error when the run fails.
Table Export(const QString& file, const QString& table);

} // namespace AccessFiles
