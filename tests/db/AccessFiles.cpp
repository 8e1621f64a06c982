/*
 * Finds the Access test files through an environment variable and runs mdb-export on one of their
 * tables. Export starts the process, waits for it, and hands its UTF-8 output to ParseCsv. The
 * first record becomes the column names and the rest become the rows. Each cell holds a text, or
 * no value where the CSV field was empty and unquoted.
 */
#include "tests/db/AccessFiles.h"

#include <QProcess>

#include <stdexcept>

namespace AccessFiles {

QString Dir()
{
    // Empty when the variable is unset, so Path("fruit.mdb") then gives "/fruit.mdb" rather than
    // failing.
    return qEnvironmentVariable("TOLVANE_TEST_MDB_DIR");
}

QString Path(const QString& fileName)
{
    return Dir() + QLatin1Char('/') + fileName;
}

namespace {

// The records of mdb-export's CSV text: fields cut at ",", a record ends at a
// line break outside quotes. A quoted field is a text (quotes inside doubled);
// an empty field without quotes is NULL.
std::vector<std::vector<Cell>> ParseCsv(const QString& text)
{
    std::vector<std::vector<Cell>> records;
    std::vector<Cell> record;
    QString field;
    // This stays true after the closing quote, so an empty quoted field "" still counts as a text
    // and not as NULL.
    bool quoted = false;  // the current field began with a quote
    bool inQuotes = false;
    auto endField = [&] {
        // For example, `a,"",` gives "a", "" and then a NULL for the empty field after the last
        // comma.
        if (quoted || !field.isEmpty())
            record.push_back(field);
        else
            record.push_back(std::nullopt);
        field.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            // A quote anywhere outside quotes opens quoting and marks the field as a text, not
            // only at its start.
            inQuotes = quoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            endField();
            records.push_back(std::move(record));
            record.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // Keeps a last record that has no final line break; after a trailing "\n" the record and field
    // are empty, so nothing extra is added.
    if (quoted || !field.isEmpty() || !record.empty()) {
        endField();
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

Table Export(const QString& file, const QString& table)
{
    QProcess process;
    const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
    process.start(QStringLiteral("mdb-export"), {QStringLiteral("-D"), format, QStringLiteral("-T"), format, file, table});
    // Fails on a run that takes over 60000 ms, crashes or exits non-zero; the message joins stderr
    // with QProcess's error text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("mdb-export failed on " + table.toStdString() + ": "
                                 + process.readAllStandardError().toStdString() + process.errorString().toStdString());
    // mdb-export writes UTF-8 whatever the locale.
    std::vector<std::vector<Cell>> records = ParseCsv(QString::fromUtf8(process.readAllStandardOutput()));
    // Not even a header line, so there are no column names to give.
    if (records.empty())
        throw std::runtime_error("mdb-export printed nothing for " + table.toStdString());
    Table result;
    for (const Cell& name : records.front())
        result.columns << name.value_or(QString());
    result.rows.assign(records.begin() + 1, records.end());
    return result;
}

} // namespace AccessFiles
