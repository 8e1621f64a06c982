// The ways the report fails after the request was read: no connection, a query
// that the database refuses, a directory that cannot take the file.
#include "ReportFailureFixture.h"

#include "PrivateMariaDb.h"
#include "ScratchMount.h"
#include "tests/support/MissingCapability.h"

#include <QCoreApplication>

#include <optional>

namespace {

TEST_F(ReportFailureTest, NoConnectionShowsTheStatusAndWaits)
{
    MessageBoxSpy spy;
    Ventana v({QStringLiteral("/REQUEST=") + Pedido(QStringLiteral("NoExisteEsteOrigen"), salida)});

    EXPECT_EQ(v.Status(), NoConecto);
    EXPECT_FALSE(v.w->Timer1->isActive());
    EXPECT_TRUE(v.w->isVisible());
    EXPECT_TRUE(spy.shown().isEmpty());
    v.w->close(); // the user closes it
    EXPECT_EQ(v.w->ExitCode(), 1);
    EXPECT_TRUE(Reportes().isEmpty());
}

struct QueryFailure {
    const char* name;
    QString alias;
    QString directorio; // "{salida}" is the test's output directory
    QString message;    // found in the message box's text; "{salida}" likewise
};

class ReportErrorTest : public ReportFailureTest, public ::testing::WithParamInterface<QueryFailure> {};

TEST_P(ReportErrorTest, ShowsTheErrorWritesNothingAndStaysOpen)
{
    const QueryFailure& c = GetParam();
    const QString directorio = QString(c.directorio).replace(QStringLiteral("{salida}"), salida);
    const QString message = QString(c.message).replace(QStringLiteral("{salida}"), salida);
    MessageBoxSpy spy;
    Ventana v({QStringLiteral("/REQUEST=") + Pedido(c.alias, directorio)});
    ASSERT_EQ(v.Status(), QString());
    EXPECT_TRUE(v.w->Timer1->isActive());

    EsperoElReporte(v, spy);
    ASSERT_EQ(spy.shown().size(), 1);
    EXPECT_EQ(spy.shown().first().icon, QMessageBox::Critical);
    EXPECT_TRUE(spy.shown().first().text.contains(message)) << spy.shown().first().text.toStdString();
    EXPECT_TRUE(v.w->isVisible());
    // The window and its connection stay, but the report's reading has ended.
    EXPECT_EQ(EscrituraRechazada(), QString());
    EXPECT_FALSE(v.w->Timer1->isActive()) << "the report runs once";
    EXPECT_TRUE(Reportes().isEmpty());
    EXPECT_EQ(QFileInfo::exists(directorio), directorio == salida) << "no directory is made for the report";
    v.w->close();
    EXPECT_EQ(v.w->ExitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReportErrorTest,
    ::testing::Values(
        // No engine kind: the date lines end in ">" and "<=", which no engine takes.
        QueryFailure{"NoDateLiteral", WarehouseFixture::DsnWithoutDialect(), "{salida}", "syntax error"},
        QueryFailure{"MissingTable", WarehouseFixture::DsnWithoutTables(), "{salida}", "carga001"},
        QueryFailure{"DirectoryMissing", WarehouseFixture::Dsn(), "{salida}/falta", "{salida}/falta/Reporte"}),
    [](const auto& info) { return std::string(info.param.name); });

// The real program, started as a scheduler would on a machine without a
// display, after the request was read: every failure ends the run within
// seconds with exit code 1 and its reason on the error output, leaving no report
// and no temporary file, and an older report of the same name as it was.
enum class Destino { Normal, Falta, SoloLectura, Lleno };

struct ProgramFailure {
    const char* name;
    QString alias;
    Destino destino;
    QString reason; // found on the error output
};

class ProgramFailureTest : public OlderReportsTest, public ::testing::WithParamInterface<ProgramFailure> {};

TEST_P(ProgramFailureTest, EndsWithExitCode1AndLeavesNothing)
{
    const ProgramFailure& c = GetParam();
    QString directorio = salida;
    std::optional<ScratchMount> mount;
    if (c.destino == Destino::Falta) {
        directorio = salida + QStringLiteral("/falta");
    } else if (c.destino != Destino::Normal) {
        directorio = Path(QStringLiteral("montado"));
        mount.emplace(directorio, 64);
        if (!mount->Problem().isEmpty())
            SKIP_FOR_MISSING_CAPABILITY(mount->Problem().toStdString());
    }
    if (c.destino != Destino::Falta)
        ReportesAnteriores(directorio);
    if (c.destino == Destino::SoloLectura) {
        ASSERT_TRUE(mount->MakeReadOnly()) << mount->Problem().toStdString();
    }
    if (c.destino == Destino::Lleno) {
        ASSERT_TRUE(mount->Fill(Relleno));
    }

    ProgramRun program(WithoutDisplay(warehouse->Environment()),
                       {QStringLiteral("/REQUEST=") + Pedido(c.alias, directorio)});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.Finish()) << "the run never ended; error output: " << program.Errors().toStdString();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_TRUE(program.Errors().startsWith("tolvane: ")) << program.Errors().toStdString();
    EXPECT_TRUE(program.Errors().contains(c.reason.toUtf8())) << program.Errors().toStdString();
    if (c.destino == Destino::Falta)
        EXPECT_FALSE(QFileInfo::exists(directorio)) << "no directory is made for the report";
    else
        EsperoQueQuedenLosAnteriores(directorio);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ProgramFailureTest,
    ::testing::Values(
        ProgramFailure{"NoDataSource", QStringLiteral("NoExisteEsteOrigen"), Destino::Normal, NoConecto},
        ProgramFailure{"MissingTable", WarehouseFixture::DsnWithoutTables(), Destino::Normal, "carga001"},
        ProgramFailure{"MissingColumn", WarehouseFixture::DsnWithoutColumn(), Destino::Normal, "Field 'bl' not found"},
        ProgramFailure{"DirectoryMissing", WarehouseFixture::Dsn(), Destino::Falta, "No such file or directory"},
        ProgramFailure{"ReadOnlyDirectory", WarehouseFixture::Dsn(), Destino::SoloLectura, "Read-only file system"},
        ProgramFailure{"FullDisk", WarehouseFixture::Dsn(), Destino::Lleno, "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// The database server dies while the report waits on it (another session holds
// the stock table locked): the run ends with the driver's reason and exit code 1.
TEST_F(ProgramFailureTest, ServerKilledMidReportLeavesNothing)
{
    PrivateMariaDb server;
    if (!server.Problem().isEmpty())
        GTEST_SKIP() << server.Problem().toStdString();
    WarehouseFixture enMariaDb(Engine::MariaDb, server.Server());
    ASSERT_TRUE(enMariaDb.Ready()) << enMariaDb.Problem().toStdString();
    const QString base = QStringLiteral("report_e2e_%1").arg(QCoreApplication::applicationPid());
    QProcess bloqueo;
    bloqueo.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"),
                                              QStringLiteral("--socket=") + server.Server().socket,
                                              QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("--unbuffered"), base});
    ASSERT_TRUE(bloqueo.waitForStarted());
    bloqueo.write("LOCK TABLES carga001 WRITE;\nSELECT 'held';\n");
    ASSERT_TRUE(bloqueo.waitForReadyRead(30000));
    ASSERT_TRUE(bloqueo.readAllStandardOutput().contains("held"));
    ReportesAnteriores(salida);

    ProgramRun program(WithoutDisplay(enMariaDb.Environment()), Argumentos());
    ASSERT_TRUE(program.Started());
    // Mid-report: the stock query waits for the lock.
    const QString esperando = QStringLiteral(
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER='sysdba' AND INFO LIKE 'select%carga001%'");
    const QDeadlineTimer limite(30000);
    while (server.Query(esperando).trimmed() != "1" && !limite.hasExpired())
        QThread::msleep(50);
    ASSERT_FALSE(limite.hasExpired()) << "the stock query never reached the server";
    server.Kill();

    ASSERT_TRUE(program.Finish()) << "the run never ended; error output: " << program.Errors().toStdString();
    bloqueo.kill();
    bloqueo.waitForFinished();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_TRUE(program.Errors().startsWith("tolvane: ")) << program.Errors().toStdString();
    EXPECT_TRUE(program.Errors().contains("server")) << program.Errors().toStdString();
    EsperoQueQuedenLosAnteriores(salida);
}

} // namespace
