// The real program, run on a fixture warehouse, against reports written by hand.
#include "ProgramRun.h"
#include "WarehouseFixture.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table, run once for each engine; the filters and dates go into the request as
// written, and expected names the fixture file the report must equal byte for byte.
struct ReportCase {
    const char* name;
    const char* consignatario;
    const char* cliente;
    const char* desde;
    const char* hasta;
    const char* expected;
    bool destinationEmpty = false; // the request names no directory: the current one
    bool withoutDisplay = false;   // no display and no platform named: the window goes offscreen
};

// Request dates whose day equals their month read the same under day-first and
// month-first locales.
const ReportCase Cases[] = {
    {"WholePeriod", "", "", "20260202", "20260303", "expected-all.csv"},
    {"ConsigneeWithApostrophe", "D'Amico Hnos", "", "20260202", "20260303", "expected-consignee.csv"},
    {"Client", "", "Agroexport SA", "20260202", "20260303", "expected-client.csv"},
    {"ConsigneeAndClient", "Despachos P\u00e9rez", "Agroexport SA", "20260202", "20260303", "expected-both.csv"},
    {"NoEntryInPeriod", "", "", "20250101", "20250202", "expected-none.csv"},
    {"NoDestinationWritesIntoCurrentDirectory", "D'Amico Hnos", "", "20260202", "20260303", "expected-consignee.csv",
     true},
    {"WithoutDisplay", "", "", "20260202", "20260303", "expected-all.csv", false, true},
};

// Lets googletest show a case by its name in test output instead of printing the struct's bytes.
void PrintTo(const ReportCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReportEndToEndTest : public ::testing::TestWithParam<std::tuple<Engine, ReportCase>> {};

TEST_P(ReportEndToEndTest, WritesTheReportAndCloses)
{
    const auto& [engine, c] = GetParam();
    WarehouseFixture& warehouse = SharedWarehouse(engine);
    if (!warehouse.Ready())
        GTEST_SKIP() << warehouse.Problem().toStdString();

    QTemporaryDir work;
    const QString reports = work.filePath(u"reports"_qs);
    ASSERT_TRUE(QDir().mkpath(reports));
    TRequest request;
    request.consignatario = QString::fromUtf8(c.consignatario);
    request.cliente = QString::fromUtf8(c.cliente);
    request.desde = QString::fromLatin1(c.desde);
    request.hasta = QString::fromLatin1(c.hasta);
    // An empty destination leaves the choice of folder to the program, which the run below points
    // at reports through its working directory.
    request.directorio = c.destinationEmpty ? QString() : reports;
    WriteRequest(work.path(), request);

    QProcessEnvironment environment = warehouse.Environment();
    if (c.withoutDisplay)
        environment = WithoutDisplay(environment);
    // With no destination, the run starts inside reports, so the request is found one level up;
    // otherwise it starts in work, next to REQUEST.XML.
    const QString requestArgument =
        c.destinationEmpty ? u"/REQUEST=../REQUEST.XML"_qs : u"/REQUEST=REQUEST.XML"_qs;
    // before and after bracket the run, so the minute stamped into the report's name must fall
    // between them.
    const QDateTime before = QDateTime::currentDateTime();
    ProgramRun program(environment, {requestArgument}, c.destinationEmpty ? reports : work.path());
    ASSERT_TRUE(program.Finish(60000)) << "the window did not close itself";
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 0) << program.Errors().toStdString();
    if (c.withoutDisplay) {
        EXPECT_EQ(program.Errors(), QByteArray()) << "nothing but the program's own lines, and it has none";
    }

    // Hidden files count too, so a temporary file left behind breaks the one-file rule.
    const QStringList written = QDir(reports).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(written.size(), 1) << written.join(u' ').toStdString();
    const QString name = written.first();
    EXPECT_TRUE(QRegularExpression(u"^Reporte\\d{12}\\.csv$"_qs).match(name).hasMatch()) << name.toStdString();
    // "Reporte" is seven characters, so the twelve digits start at index 7;
    // Reporte202602031405.csv gives 202602031405, which compares as a string in time order because
    // every field has a fixed width.
    const QString stamp = name.mid(7, 12);
    EXPECT_GE(stamp, before.toString(u"yyyyMMddHHmm"_qs));
    EXPECT_LE(stamp, after.toString(u"yyyyMMddHHmm"_qs));
    // Compared byte for byte, so the separators, line endings and encoding must match the fixture
    // exactly.
    EXPECT_EQ(ReadFile(QDir(reports).filePath(name)), ReadFile(FixturePath(QString::fromLatin1(c.expected))));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportEndToEndTest,
                         ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::MariaDb),
                                            ::testing::ValuesIn(Cases)),
                         [](const auto& info) {
                             // Test names join the engine's name and the case name with an
                             // underscore; googletest only accepts letters, digits and
                             // underscores, which every case name keeps to.
                             return std::string(EngineName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
