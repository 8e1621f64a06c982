/*
 * Runs a library job against the shared database in a child copy of this test binary. The two
 * processes coordinate only through files in a private temporary directory. The constructor writes
 * job.json, and Start launches the binary with that directory in an environment variable and a
 * gtest filter that selects just the disabled SecondProcessJob test. The child connects, writes
 * "ready", waits for "go", runs its job and writes "out". Open writes "go" (at once when Start has
 * no gate). WaitReady, Finish and Output read these files, and the destructor opens the gate so
 * that a waiting child can end by itself before any kill.
 */
#include "tests/db/SecondProcess.h"

#include "db/ImpQuery.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const char* const DirVariable = "TOLVANE_SECOND_PROCESS_DIR";

QString FileIn(const QString& dir, const char* name)
{
    return dir + u'/' + QLatin1String(name);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Writing to a .tmp file and then renaming it means a reader polling for the final name never
    // sees a half-written file. The old file is removed first because QFile::rename does not
    // replace an existing file.
    QFile file(path + QStringLiteral(".tmp"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".tmp"), path);
}

// Waiting for a file that the other side writes when it gets there; the deadline
// is only a guard against a side that died.
bool WaitForFile(const QString& path)
{
    QDeadlineTimer deadline(120000);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

SecondProcess::SecondProcess(const TDBParameters& parameters, const QString& host, const Job& job)
{
    QJsonObject o;
    o["alias"] = parameters.Alias;
    o["user"] = parameters.Username;
    o["password"] = parameters.Password;
    o["kind"] = int(parameters.Tipo);
    o["host"] = host;
    o["job"] = job.job;
    o["sql"] = QJsonArray::fromStringList(job.sql);
    o["table"] = job.table;
    o["key"] = job.key;
    o["count"] = job.count;
    o["nombre"] = job.nombre;
    WriteFile(FileIn(dir_.path(), "job.json"), QJsonDocument(o).toJson());
}

SecondProcess::~SecondProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        // Without "go", a gated child would sit in WaitForFile for up to two minutes. Opening
        // first lets it finish on its own within the 60-second wait.
        Open(); // a child waiting at its gate ends by itself
        if (!process_.waitForFinished(60000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

void SecondProcess::Start(bool gate)
{
    // Without a gate, "go" already exists when the child starts, so it runs its job straight after
    // connecting.
    if (!gate)
        Open();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(DirVariable), dir_.path());
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same executable. The filter runs only SecondProcessJob.DISABLED_Run, and
    // the second flag is needed because gtest otherwise skips tests named DISABLED_.
    process_.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=SecondProcessJob.DISABLED_Run"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
}

bool SecondProcess::WaitReady()
{
    const QString ready = FileIn(dir_.path(), "ready");
    while (!QFile::exists(ready)) {
        // waitForFinished(5) doubles as a 5 ms pause. When the child has ended, "ready" is checked
        // once more, because it may have been written just before the child exited.
        if (process_.state() == QProcess::NotRunning || process_.waitForFinished(5)) {
            log_ = QString::fromLocal8Bit(process_.readAll());
            return QFile::exists(ready);
        }
    }
    return true;
}

void SecondProcess::Open()
{
    // Open is idempotent: a second call, including the one in the destructor, leaves the existing
    // file alone.
    if (!QFile::exists(FileIn(dir_.path(), "go")))
        WriteFile(FileIn(dir_.path(), "go"), "go");
}

bool SecondProcess::Finish()
{
    // The job may take up to 300000 ms, five minutes, before it counts as hung.
    const bool ended = process_.waitForFinished(300000);
    log_ = QString::fromLocal8Bit(process_.readAll());
    // gtest exits with a nonzero code when any assertion in the child failed, so a job passes only
    // on a normal exit with code 0.
    return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

QStringList SecondProcess::Output() const
{
    QFile file(FileIn(dir_.path(), "out"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An empty file, as an exec job writes, gives an empty list rather than one empty line.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

namespace {

// What the child runs; only in the second process, named by the variable.
TEST(SecondProcessJob, DISABLED_Run)
{
    const QString dir = qEnvironmentVariable(DirVariable);
    // Run directly, without the variable, this test fails here and touches no database.
    ASSERT_FALSE(dir.isEmpty()) << "runs only as the second process of another test";
    QFile jobFile(FileIn(dir, "job.json"));
    ASSERT_TRUE(jobFile.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(jobFile.readAll()).object();

    TDBParameters p;
    p.Alias = o["alias"].toString();
    p.Username = o["user"].toString();
    p.Password = o["password"].toString();
    p.Tipo = TDBAccess(o["kind"].toInt());
    DBConn connection;
    // An empty host leaves DBConn's default in place.
    if (!o["host"].toString().isEmpty())
        connection.Host = o["host"].toString();
    ASSERT_TRUE(connection.Connect(p, QString()));
    TImpQuery q(&connection, true);
    // The version stamps are on only for exec jobs; key reservation runs with them off.
    q.SetValidarUpdate(o["job"].toString() == u"exec");

    // "ready" is written only after Connect has succeeded, so WaitReady returning true means the
    // child is connected.
    WriteFile(FileIn(dir, "ready"), "ready");
    // If "go" never comes within two minutes, the child fails here and Finish returns false.
    ASSERT_TRUE(WaitForFile(FileIn(dir, "go")));

    QStringList out;
    if (o["job"].toString() == u"exec") {
        for (const QJsonValue& sql : o["sql"].toArray()) {
            // Deactivating before replacing the SQL runs each statement as its own command, in
            // array order.
            q.SetActive(false);
            q.GetSql() = QStringList{sql.toString()};
            q.ExecSQL();
        }
    }
    if (o["job"].toString() == u"keys") {
        const QString table = o["table"].toString();
        const QString key = o["key"].toString();
        // Each pass reserves one key and records it, so "out" gets count lines in the order they
        // were reserved.
        for (int i = 0; i < o["count"].toInt(); ++i) {
            const int reserved = o["nombre"].toBool() ? q.ProximoCodigoNombre(table, key, 0)
                                                      : q.ProximoCodigo(table, 0, key);
            out << QString::number(reserved);
        }
    }
    // "out" is written for every job, and is empty for exec jobs, which record nothing.
    WriteFile(FileIn(dir, "out"), out.join(u'\n').toUtf8());
}

} // namespace
