// The ways the report fails after the request was read: no connection, a query
// that the database refuses, a directory that cannot take the file.
#include "VentanaFixture.h"
#include "WarehouseFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

namespace {

const QString FixtureDates = QStringLiteral("<Desde>20260202</Desde><Hasta>20260303</Hasta>");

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

// The real program on a source that does not connect: the status text goes to
// the error output too, and the window waits for the user, without a report.
TEST_F(ReportFailureTest, ProgramWithoutConnectionWaitsWithoutReport)
{
    QProcess program;
    program.setProcessEnvironment(warehouse->Environment());
    program.start(QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane"),
                  {QStringLiteral("/REQUEST=") + Pedido(QStringLiteral("NoExisteEsteOrigen"), salida)});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray errores;
    const QDeadlineTimer limite(60000);
    while (!errores.contains("No conecto a Base de Datos") && !limite.hasExpired() &&
           program.state() == QProcess::Running) {
        program.waitForReadyRead(500);
        errores += program.readAllStandardError();
    }
    EXPECT_TRUE(errores.contains("No conecto a Base de Datos")) << errores.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "the window stays open";
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(Reportes().isEmpty());
}

} // namespace
