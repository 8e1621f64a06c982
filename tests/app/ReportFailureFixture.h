#pragma once
// The report after its request was read, made to fail or stopped: the window in
// this process, or the real program on the shared SQLite warehouse.
#include "VentanaFixture.h"
#include "WarehouseFixture.h"

#include "ProgramRun.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <csignal>

inline const QString FixtureDates = QStringLiteral("<Desde>20260202</Desde><Hasta>20260303</Hasta>");

// Whether a process has a file open.
inline bool AbrioElArchivo(qint64 pid, const QString& path)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds + u'/' + fd).symLinkTarget() == path)
            return true;
    }
    return false;
}

// A run of the program that has a file open, 0 when none has.
inline qint64 ProgramaQueAbrio(const QString& path)
{
    const QString programa = QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane");
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 id = pid.toLongLong(&numero);
        if (numero && QFileInfo(QStringLiteral("/proc/%1/exe").arg(id)).symLinkTarget() == programa
            && AbrioElArchivo(id, path))
            return id;
    }
    return 0;
}

// This minute's and the next minute's report names: those a run started now may give its report.
inline QStringList NombresPredecibles()
{
    const QDateTime ahora = QDateTime::currentDateTime();
    QStringList nombres;
    for (const QDateTime& cuando : {ahora, ahora.addSecs(60)})
        nombres << QStringLiteral("Reporte%1.csv").arg(cuando.toString(QStringLiteral("yyyyMMddHHmm")));
    return nombres;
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

    QString Pedido(const QString& alias, const QString& directorio,
                   const QString& nombre = QStringLiteral("pedido.xml")) const
    {
        return Request(nombre,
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
        sqlite.start(QStringLiteral("sqlite3"), {Base(), QStringLiteral("BEGIN EXCLUSIVE; ROLLBACK;")});
        if (!sqlite.waitForFinished(30000))
            return QStringLiteral("sqlite3 did not finish");
        if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
            return QString::fromUtf8(sqlite.readAllStandardError()) + QStringLiteral(" (sqlite3 failed)");
        return QString();
    }

    QString Base() const { return warehouse->Dir() + QStringLiteral("/warehouse.db"); }
    // The program's arguments for a report of the warehouse into salida.
    QStringList Argumentos() const { return {QStringLiteral("/REQUEST=") + Pedido(WarehouseFixture::Dsn(), salida)}; }

    WarehouseFixture* warehouse = nullptr;
    QString salida;
};

// The real program's runs that must leave the destination as they found it.
class OlderReportsTest : public ReportFailureTest {
protected:
    // Older reports under the names this run may give its own (this minute and
    // the next), which must stay as they are.
    void ReportesAnteriores(const QString& directorio)
    {
        for (const QString& nombre : NombresPredecibles()) {
            QFile file(directorio + u'/' + nombre);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(Anterior);
            anteriores << nombre;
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

// Runs that wait on the warehouse, which another program holds locked, while a
// signal is sent to them.
class ProgramSignalTest : public OlderReportsTest {
protected:
    void SetUp() override
    {
        OlderReportsTest::SetUp();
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
        OlderReportsTest::TearDown();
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

    QProcess bloqueo;
};
