// The ways the report fails after the request was read: no connection, a query
// that the database refuses, a directory that cannot take the file.
#include "VentanaFixture.h"
#include "WarehouseFixture.h"

#include "PrivateMariaDb.h"
#include "ProgramRun.h"
#include "ScratchMount.h"
#include "tests/support/MissingCapability.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <optional>

namespace {

const QString FixtureDates = QStringLiteral("<Desde>20260202</Desde><Hasta>20260303</Hasta>");

// Whether a process has a file open.
bool AbrioElArchivo(qint64 pid, const QString& path)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds + u'/' + fd).symLinkTarget() == path)
            return true;
    }
    return false;
}

class ReportFailureTest : public VentanaTest {
protected:
    void SetUp() override
    {
        VentanaTest::SetUp();
        // Registered for this process before the first test (TestSandbox.cpp).
        warehouse = &SharedWarehouse(Engine::Sqlite);
        if (!warehouse->Ready())
            GTEST_SKIP() << warehouse->Problem().toStdString();
        salida = Path(QStringLiteral("salida"));
        ASSERT_TRUE(QDir().mkpath(salida));
    }

    QString Pedido(const QString& alias, const QString& directorio) const
    {
        return Request(QStringLiteral("pedido.xml"),
                       QStringLiteral("<Alias>%1</Alias>%2<DirectorioDestino>%3</DirectorioDestino>")
                           .arg(alias, FixtureDates, directorio));
    }

    // Lets the event loop run until the window has shown a message box or closed.
    static void EsperoElReporte(Ventana& v, const MessageBoxSpy& spy)
    {
        const QDeadlineTimer limite(60000);
        while (spy.shown().isEmpty() && v.w->isVisible() && !limite.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();
    }

    QStringList Reportes() const { return QDir(salida).entryList(QDir::Files | QDir::Hidden); }

    // True when another program can take the warehouse file for writing, that is
    // when no reader holds it; the text of the refusal otherwise.
    QString EscrituraRechazada() const
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {warehouse->Dir() + QStringLiteral("/warehouse.db"),
                                                 QStringLiteral("BEGIN EXCLUSIVE; ROLLBACK;")});
        if (!sqlite.waitForFinished(30000))
            return QStringLiteral("sqlite3 did not finish");
        if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
            return QString::fromUtf8(sqlite.readAllStandardError()) + QStringLiteral(" (sqlite3 failed)");
        return QString();
    }

    WarehouseFixture* warehouse = nullptr;
    QString salida;
};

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

class ProgramFailureTest : public ReportFailureTest, public ::testing::WithParamInterface<ProgramFailure> {
protected:
    // Older reports under the names this run may give its own (this minute and
    // the next), which must stay as they are.
    void ReportesAnteriores(const QString& directorio)
    {
        const QDateTime ahora = QDateTime::currentDateTime();
        for (const QDateTime& cuando : {ahora, ahora.addSecs(60)}) {
            QFile file(directorio + QStringLiteral("/Reporte") + cuando.toString(QStringLiteral("yyyyMMddHHmm"))
                       + QStringLiteral(".csv"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Anterior);
            anteriores << QFileInfo(file).fileName();
        }
        anteriores.sort();
    }

    void EsperoQueQuedenLosAnteriores(const QString& directorio) const
    {
        QStringList quedan = Entries(directorio);
        quedan.removeAll(Relleno);
        EXPECT_EQ(quedan, anteriores) << "no report and no temporary file";
        for (const QString& nombre : anteriores)
            EXPECT_EQ(ReadFile(directorio + u'/' + nombre), Anterior) << nombre.toStdString();
    }

    static inline const QByteArray Anterior = "older report\r\n";
    static inline const QString Relleno = QStringLiteral("relleno");
    QStringList anteriores;
};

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

// Runs that wait on the warehouse, which another program holds locked, while a
// signal is sent to them.
class ProgramSignalTest : public ProgramFailureTest {
protected:
    void SetUp() override
    {
        ProgramFailureTest::SetUp();
        if (IsSkipped())
            return;
        bloqueo.start(QStringLiteral("sqlite3"), {Base()});
        ASSERT_TRUE(bloqueo.waitForStarted());
        bloqueo.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
        ASSERT_TRUE(bloqueo.waitForReadyRead(30000));
        ASSERT_TRUE(bloqueo.readAllStandardOutput().contains("held"));
    }

    void TearDown() override
    {
        Libero();
        ProgramFailureTest::TearDown();
    }

    // Sends the signal once the program has the warehouse open and waits for its lock.
    void EnviaMidRun(const ProgramRun& program, int signal) const
    {
        const QDeadlineTimer limite(30000);
        while (!AbrioElArchivo(program.Pid(), Base()) && !limite.hasExpired())
            QThread::msleep(20);
        ASSERT_FALSE(limite.hasExpired()) << "the program never opened the warehouse";
        ::kill(pid_t(program.Pid()), signal);
    }

    void Libero()
    {
        if (bloqueo.state() == QProcess::NotRunning)
            return;
        bloqueo.write("ROLLBACK;\n.quit\n");
        bloqueo.closeWriteChannel();
        bloqueo.waitForFinished();
    }

    QString Base() const { return warehouse->Dir() + QStringLiteral("/warehouse.db"); }
    QStringList Argumentos() const { return {QStringLiteral("/REQUEST=") + Pedido(WarehouseFixture::Dsn(), salida)}; }

    QProcess bloqueo;
};

// Stopped by SIGTERM: it ends at once, with 128 + 15 and its reason.
TEST_F(ProgramSignalTest, TerminatedMidRunLeavesNothing)
{
    ReportesAnteriores(salida);
    ProgramRun program(WithoutDisplay(warehouse->Environment()), Argumentos());
    ASSERT_TRUE(program.Started());
    EnviaMidRun(program, SIGTERM);

    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    Libero();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 128 + SIGTERM);
    EXPECT_EQ(program.Errors(), QByteArray("tolvane: Stopped by signal SIGTERM (Terminated).\n"));
    EsperoQueQuedenLosAnteriores(salida);
}

// Started under nohup, the hangup of the terminal that started it must not stop
// it: the run goes on and writes its report.
TEST_F(ProgramSignalTest, HangupIgnoredAtStartStaysIgnored)
{
    ProgramRun program(WithoutDisplay(warehouse->Environment()), Argumentos(), QString(), {QStringLiteral("nohup")});
    ASSERT_TRUE(program.Started());
    EnviaMidRun(program, SIGHUP);
    Libero();

    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 0) << program.Errors().toStdString();
    const QStringList reportes = Entries(salida);
    ASSERT_EQ(reportes.size(), 1) << reportes.join(u' ').toStdString();
    EXPECT_TRUE(reportes.first().startsWith(u"Reporte") && reportes.first().endsWith(u".csv"))
        << reportes.first().toStdString();
}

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

    ProgramRun program(WithoutDisplay(enMariaDb.Environment()),
                       {QStringLiteral("/REQUEST=") + Pedido(WarehouseFixture::Dsn(), salida)});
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
