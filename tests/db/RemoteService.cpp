/*
 * Starts the Python database service for one test. A first python3 run builds a SQLite file in the
 * object's temporary directory from the schema statements, which it reads on standard input. The
 * service script is then started on that file and polled for the port file it writes once it
 * listens, and that port gives the URL. Started() relies on url_ being set only at the very end,
 * so any failure on the way leaves it empty and puts the reason in error_. Requests() reads the
 * service's JSON-lines log from the same directory, and the destructor kills a process that is
 * still running.
 */
#include "RemoteService.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace {

const char* const Script = TOLVANE_SOURCE_DIR "/tests/support/servers/remote_db_service.py";

// Reads the SQL statements from standard input, one per line.
const char* const BuildDatabase =
    "import sqlite3, sys\n"
    "conn = sqlite3.connect(sys.argv[1])\n"
    "for line in sys.stdin.read().split('\\n'):\n"
    "    if line.strip():\n"
    "        conn.execute(line)\n"
    "conn.commit()\n";

} // namespace

RemoteService::RemoteService(const QStringList& schema, const QStringList& arguments)
{
    const QString db = dir_.filePath("service.db");
    // Each schema item becomes one line of the script's standard input, so a statement cannot span
    // lines. A statement that sqlite3 rejects raises in the script, which exits nonzero, and Run
    // then reports the failure.
    if (!Run("python3", {"-c", BuildDatabase, db}, schema.join('\n').toUtf8()))
        return;
    const QString portFile = dir_.filePath("port");
    // The service's stderr goes straight to the test's own output, so its messages show up next to
    // a failing test.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("python3", QStringList{Script, "--db", db, "--log", dir_.filePath("log.jsonl"),
                                          "--port-file", portFile} + arguments);
    if (!process_.waitForStarted()) {
        error_ = "the service did not start: " + process_.errorString();
        return;
    }
    // The service writes its port once it listens; waiting for that is a
    // readiness check, generous so that a loaded machine does not fail it.
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(portFile)) {
        // Checking the process state ends the wait as soon as the service dies, instead of letting
        // the full 30 seconds run out.
        if (deadline.hasExpired() || process_.state() != QProcess::Running) {
            error_ = "the service wrote no port";
            return;
        }
        QThread::msleep(20);
    }
    QFile port(portFile);
    port.open(QIODevice::ReadOnly);
    url_ = "http://127.0.0.1:" + QString::fromLatin1(port.readAll().trimmed()) + "/ws/wsdata.exe";
}

RemoteService::~RemoteService()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QList<QJsonObject> RemoteService::Requests() const
{
    QList<QJsonObject> requests;
    QFile log(dir_.filePath("log.jsonl"));
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    // Blank lines, such as the one after the final newline, are skipped. A line that does not
    // parse as a JSON object becomes an empty QJsonObject, so the list keeps its place in the
    // order.
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            requests.append(QJsonDocument::fromJson(line).object());
    return requests;
}

bool RemoteService::Run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    // The whole input is written before waiting. Closing the write channel lets the script's
    // stdin.read() see end of input and return.
    run.write(input);
    run.closeWriteChannel();
    // Output and errors are merged, so the message includes the script's traceback on failure.
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        error_ = program + " failed: " + QString::fromUtf8(run.readAll());
        return false;
    }
    return true;
}
