/*
 * Maps an ODBC driver description to an engine kind by upper-casing it and scanning a fixed table
 * of known words, keeping the engine of the last word found.
 */
#include "db/EngineKind.h"

#include "platform/TextRules.h"

#include <array>
#include <utility>

namespace EngineKind {

QString FromDriverDescription(const QString& description)
{
    // Searched in this order; a later match replaces an earlier one.
    static const std::array<std::pair<const char16_t*, const char16_t*>, 8> words = {{
        {u"ACCESS", u"ACCESS"},
        {u"INTERBASE", u"INTERBASE"},
        {u"ADAPTIVE", u"SYBASE"},
        {u"IB7", u"INTERBASE"},
        {u"SQL SERVER", u"SQLSERVER"},
        {u"ORACLE", u"ORACLE"},
        {u"MYSQL", u"MYSQL"},
        {u"DBASE", u"DBF"},
    }};
    const QString upper = TextRules::UpperAscii(description);
    QString kind;
    // A description holding both ACCESS and DBASE yields DBF, because DBASE comes later in the
    // table; one holding none of the words returns an empty kind.
    for (const auto& [word, engine] : words) {
        if (upper.contains(QString::fromUtf16(word)))
            kind = QString::fromUtf16(engine);
    }
    return kind;
}

} // namespace EngineKind
