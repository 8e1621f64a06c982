#pragma once
// The name that a connection object takes when its caller gives none.
#include <QString>

namespace ConnectionNaming {

// "_" followed by the alias, every character of it that is not an ASCII letter,
// a digit or "_" turned into "_": data source names such as "stock-2024" or
// "my data.db" are common, and the connection object accepts only identifiers.
QString DefaultName(const QString& alias);

} // namespace ConnectionNaming
