/*
 * Starts a MariaDB server of its own through the project's shell script, taking its process id,
 * data directory and connection settings from the script's output. When the start fails, Problem()
 * holds the reason and the other fields stay empty, so callers check it before using Server().
 * Query runs SQL with the mariadb client over the server's socket. Kill sends SIGKILL and polls
 * until the process is gone or 30 seconds pass, and the destructor calls it before removing the
 * data directory.
 */
#include "PrivateMariaDb.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

// A killed server that nobody has reaped yet (a zombie) counts as gone.
bool Alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    // The state follows the last ')', because the command name in parentheses may itself hold
    // spaces or parentheses: in "123 (mariadbd) Z ..." the "Z" lies two bytes past it. A line
    // without ')' counts as alive.
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

} // namespace

PrivateMariaDb::PrivateMariaDb()
{
    QProcess start;
    start.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("source '" TOLVANE_SOURCE_DIR "/scripts/lib/mariadb.sh' && start_mariadb >/dev/null"
                                " && printf '%s\\n' \"$MARIADB_PID\" \"$MARIADB_DIR\" \"$TOLVANE_MARIADB_HOST\""
                                " \"$TOLVANE_MARIADB_PORT\" \"$TOLVANE_MARIADB_SOCKET\"")});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        problem_ = QStringLiteral("cannot start a MariaDB server: ") + QString::fromLocal8Bit(start.readAllStandardError());
        return;
    }
    // The script prints five lines in a fixed order: pid, directory, host, port, socket; the final
    // newline adds an empty sixth item.
    const QStringList lines = QString::fromLocal8Bit(start.readAllStandardOutput()).split(u'\n');
    if (lines.size() < 5) {
        problem_ = QStringLiteral("start_mariadb said nothing of its server");
        return;
    }
    pid_ = lines[0].toLongLong();
    dir_ = lines[1];
    server_ = {lines[2], lines[3], lines[4]};
}

PrivateMariaDb::~PrivateMariaDb()
{
    Kill();
    // Only a directory under the script's own prefix is removed, so an empty or unexpected path is
    // never deleted.
    if (dir_.startsWith(QStringLiteral("/tmp/tolvane-mariadb.")))
        QDir(dir_).removeRecursively();
}

QByteArray PrivateMariaDb::Query(const QString& sql) const
{
    QProcess client;
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + server_.socket,
                                             QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-e"), sql});
    if (!client.waitForFinished(30000) || client.exitCode() != 0)
        return QByteArray();
    return client.readAllStandardOutput();
}

void PrivateMariaDb::Kill()
{
    if (!Alive(pid_))
        return;
    ::kill(pid_t(pid_), SIGKILL);
    const QDeadlineTimer limit(30000);
    while (Alive(pid_) && !limit.hasExpired())
        QThread::msleep(20);
    // Cleared even when the deadline passed, so the destructor does not kill again.
    pid_ = 0;
}
