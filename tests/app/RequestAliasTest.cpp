// The real program on requests whose alias tries to say more than the name of a
// data source: it fails to connect like any unknown alias, loads no library and
// reaches no other data source.
#include "ProgramRun.h"
#include "WarehouseFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(RequestAliasTest, AnAliasNamesOnlyADataSource)
{
    WarehouseFixture& warehouse = SharedWarehouse(Engine::Sqlite);
    if (!warehouse.Ready())
        GTEST_SKIP() << warehouse.Problem().toStdString();
    const QString library = QStringLiteral(TOLVANE_LOAD_MARK_LIBRARY);
    const QString other = WarehouseFixture::Dsn(); // a source that would write a report
    const QStringList aliases = {
        "x;Extended Properties=DRIVER=" + library,
        "x};DRIVER=" + library + ";{",
        "Nope;Extended Properties=DSN=" + other,
        "x\";Extended Properties=\"DSN=" + other,
        "x};DSN=" + other + ";{",
        other + ";",
    };
    for (const QString& alias : aliases) {
        const std::string label = alias.toStdString();
        QTemporaryDir work;
        const QString reports = work.filePath(u"reports"_qs);
        ASSERT_TRUE(QDir().mkpath(reports));
        TRequest request;
        request.alias = alias;
        request.desde = u"20260202"_qs;
        request.hasta = u"20260303"_qs;
        request.directorio = reports;
        WriteRequest(work.path(), request);

        QProcessEnvironment environment = warehouse.Environment();
        const QString mark = work.filePath(u"loaded"_qs);
        environment.insert(u"TOLVANE_LOAD_MARK"_qs, mark);
        ProgramRun program(environment, {u"/REQUEST=REQUEST.XML"_qs}, work.path());
        ASSERT_TRUE(program.Started()) << label;
        program.Finish(60000);
        const QByteArray errors = program.Errors();

        EXPECT_TRUE(errors.contains("No conecto a Base de Datos")) << label << ": " << errors.toStdString();
        EXPECT_FALSE(QFile::exists(mark)) << label << ": the library was loaded";
        EXPECT_TRUE(QDir(reports).isEmpty()) << label << ": a report was written";
    }
}

} // namespace
