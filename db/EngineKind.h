#pragma once
#include <QString>

namespace EngineKind {

// The engine kind named by an ODBC driver description (the driver's registered
// name): the last of the known words found in it wins; empty when none is found.
QString FromDriverDescription(const QString& description);

} // namespace EngineKind
