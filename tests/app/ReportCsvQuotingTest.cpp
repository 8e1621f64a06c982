// The real program on entries whose texts hold characters that Windows-1252
// lacks and writes as ";" or a double quote, and a line break: the report read
// back with a strict CSV reader has sixteen fields in every line and the texts
// as they were written.
#include "ProgramRun.h"
#include "WarehouseFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The rows of a report file as Python's csv module reads them in strict mode,
// which refuses a quote that does not open or close a field.
QJsonArray StrictCsvRows(const QString& path, QString& problem)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';', strict=True))))\n"),
                  path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        problem = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

class ReportCsvQuotingTest : public ::testing::TestWithParam<Engine> {};

TEST_P(ReportCsvQuotingTest, EveryLineKeepsSixteenFields)
{
    WarehouseFixture& warehouse = SharedWarehouse(GetParam());
    if (!warehouse.Ready())
        GTEST_SKIP() << warehouse.Problem().toStdString();
    QTemporaryDir work;
    const QString reports = work.filePath(u"reports"_qs);
    ASSERT_TRUE(QDir().mkpath(reports));
    TRequest request;
    request.desde = u"20270101"_qs;
    request.hasta = u"20270202"_qs;
    request.directorio = reports;
    WriteRequest(work.path(), request);

    ProgramRun program(warehouse.Environment(), {u"/REQUEST=REQUEST.XML"_qs}, work.path());
    ASSERT_TRUE(program.Finish(60000)) << "the window did not close itself";
    ASSERT_EQ(program.ExitCode(), 0) << program.Errors().toStdString();
    const QStringList written = QDir(reports).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);

    QString problem;
    const QJsonArray rows = StrictCsvRows(QDir(reports).filePath(written.first()), problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_EQ(rows.size(), 3);
    for (const QJsonValue& row : rows)
        EXPECT_EQ(row.toArray().size(), 16) << QJsonDocument(row.toArray()).toJson().toStdString();
    // Client, consignee and description as Windows-1252 has them.
    const auto texts = [&](int line) {
        const QJsonArray fields = rows.at(line).toArray();
        return (QStringList{fields.at(1).toString(), fields.at(2).toString(), fields.at(10).toString()})
            .join(u'|')
            .toStdString();
    };
    EXPECT_EQ(texts(1), "Agro;Export|Despachos; Hnos|Caf\u00e9 ?");
    EXPECT_EQ(texts(2), "Comillas \"Finas\"|L\u00ednea\nDoble|L\u00f3dz; \"x\"");
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportCsvQuotingTest, ::testing::Values(Engine::Sqlite, Engine::MariaDb),
                         [](const auto& info) { return std::string(EngineName(info.param)); });

} // namespace
