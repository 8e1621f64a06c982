/*
 * Starts real servers on the loopback address for the client tests, and lets each test read back
 * what those servers received. FreePort picks a port by binding to port 0. ChildProcess owns one
 * launched program and polls its port through Accepts until a connection succeeds. Each server
 * class writes its configuration into its own QTemporaryDir before it starts its child.
 * RecordingServer learns its port from the first stdout line of the Python script and parses the
 * JSON-lines log that the script writes. TlsServers and Proxy start through StartWithRetries, and
 * EnvironmentGuard keeps the first state of each variable it touches so that its destructor can
 * put it back.
 */
#include "LoopbackServers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace Loopback {

namespace {

// The helper scripts are found under the source directory baked in at compile time, so tests
// started from any working directory still find them.
const QString ServersDir = QStringLiteral(TOLVANE_SOURCE_DIR "/tests/support/servers/");

[[noreturn]] void Fail(const QString& message)
{
    // Every failure becomes a std::runtime_error. This lets constructors abort instead of leaving
    // a half-started server, and lets StartWithRetries, which catches std::exception, try again.
    throw std::runtime_error(message.toStdString());
}

sockaddr_in Loopback(int port)
{
    // Value-initialised, so every field not set below is zero before bind or connect. Port 0 asks
    // the kernel for any free port, which FreePort relies on.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address = Loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Fails on an open error and on a short write alike, so a server is never started on a
    // truncated configuration file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        Fail(QStringLiteral("cannot write ") + path);
}

QList<QPair<QString, QString>> Pairs(const QJsonArray& array)
{
    QList<QPair<QString, QString>> pairs;
    // Each item is read as a two-element [name, value] array. A missing element reads as an empty
    // string rather than raising, because QJsonArray::at gives Undefined out of range.
    for (const QJsonValue& item : array) {
        const QJsonArray pair = item.toArray();
        pairs.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return pairs;
}

// A program from the PATH, or from the system directories that an ordinary
// user's PATH often leaves out (nginx lives in /usr/sbin).
QString Program(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // When neither search finds the program, the bare name is returned, and the start then fails
    // in ChildProcess with QProcess's own error string.
    const QString system = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"});
    return system.isEmpty() ? name : system;
}

} // namespace

int FreePort()
{
    // Binding to port 0 makes the kernel choose an unused port, which getsockname reads back. The
    // socket is closed before returning, so the port is only known to be free at that moment.
    // Another process may take it before the server binds it, which is why TlsServers and Proxy
    // start through StartWithRetries.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        Fail(QStringLiteral("no socket"));
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        Fail(QStringLiteral("no free port"));
    }
    ::close(fd);
    // sin_port is in network byte order, so the bytes 0x1F 0x90 become 8080 after ntohs.
    return ntohs(address.sin_port);
}

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments)
{
    process_.setProgram(program);
    process_.setArguments(arguments);
    // Stdout and stderr stay apart, so RecordingServer can read its port line from stdout alone,
    // and failure messages can quote stderr.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    // The start gets 10 s. A program that cannot be launched, such as one not on the PATH, raises
    // here with QProcess's error text.
    if (!process_.waitForStarted(10000))
        Fail(QStringLiteral("cannot start %1: %2").arg(program, process_.errorString()));
}

ChildProcess::~ChildProcess()
{
    // A process that already ended needs no signal.
    if (process_.state() == QProcess::NotRunning)
        return;
    // terminate sends SIGTERM. If the process has not ended after 5 s it is killed and waited for
    // again, so the destructor can take about 10 s at worst.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void ChildProcess::WaitForPort(int port)
{
    // A readiness poll: servers need a moment to bind after they start.
    for (int attempt = 0; attempt < 400; ++attempt) {
        // The process is checked before the port. A server that dies at start, for example on a
        // port that was taken, then raises at once with its stderr instead of after 10 s of
        // refused connections.
        if (process_.state() == QProcess::NotRunning)
            Fail(QStringLiteral("%1 ended: %2").arg(process_.program(),
                                                    QString::fromLocal8Bit(process_.readAllStandardError())));
        if (Accepts(port))
            return;
        QThread::msleep(25);
    }
    // The first arg fills %1 with the program, and the chained arg fills %2 with the port.
    Fail(QStringLiteral("%1 does not listen on %2").arg(process_.program()).arg(port));
}

QString RecordedRequest::Header(const QString& name) const
{
    // The scan is linear, and the first match wins, so a header sent twice gives its first value.
    // An absent header gives a null QString, which compares equal to an empty one; HasHeader tells
    // the two apart.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QString();
}

bool RecordedRequest::HasHeader(const QString& name) const
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList RecordedRequest::HeaderLines() const
{
    QStringList lines;
    // The lines are rebuilt in received order with ": " between name and value. An empty value
    // therefore gives "Name: " with a trailing space, as RequestTest expects.
    for (const auto& [key, value] : headers)
        lines.append(key + QStringLiteral(": ") + value);
    return lines;
}

RecordingServer::RecordingServer()
{
    // The request log lives in this directory, so it must exist before the script is told where to
    // write.
    if (!dir_.isValid())
        Fail(QStringLiteral("no temporary directory"));
    child_ = std::make_unique<ChildProcess>(
        QStringLiteral("python3"),
        QStringList{ServersDir + QStringLiteral("recording_http_server.py"), QStringLiteral("--log"),
                    dir_.filePath(QStringLiteral("requests.jsonl"))});
    QProcess& process = child_->process();
    // The script's first stdout line is its port. The loop waits until a full line is buffered, up
    // to 10 s per wait. If nothing arrives in a wait, the error quotes stderr.
    while (!process.canReadLine())
        if (!process.waitForReadyRead(10000))
            Fail(QStringLiteral("the recording server gave no port: ")
                 + QString::fromLocal8Bit(process.readAllStandardError()));
    // For example, "43817\n" is trimmed and becomes 43817. A line that is not a number gives 0
    // from toInt.
    port_ = process.readLine().trimmed().toInt();
    // A printed port does not prove that the socket accepts yet, so it is polled like the other
    // servers.
    child_->WaitForPort(port_);
}

QString RecordingServer::Url(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery);
}

QList<RecordedRequest> RecordingServer::Requests() const
{
    QList<RecordedRequest> requests;
    // The whole log is reread on each call, so the list holds everything recorded so far, oldest
    // first. A missing log, meaning nothing was received yet, gives an empty list.
    QFile log(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : log.readAll().split('\n')) {
        // Blank lines, such as the one after the final newline, are skipped.
        if (line.trimmed().isEmpty())
            continue;
        // A line that is not valid JSON becomes an empty object, and so a request with empty
        // fields, rather than an error.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        RecordedRequest request;
        request.method = entry.value(QStringLiteral("method")).toString();
        request.path = entry.value(QStringLiteral("path")).toString();
        request.version = entry.value(QStringLiteral("version")).toString();
        request.headers = Pairs(entry.value(QStringLiteral("headers")).toArray());
        // The log stores the body as hex text, so arbitrary bytes survive JSON. "61c3b16f" becomes
        // the four bytes 61 C3 B1 6F.
        request.body = QByteArray::fromHex(entry.value(QStringLiteral("body")).toString().toLatin1());
        request.cookies = Pairs(entry.value(QStringLiteral("cookies")).toArray());
        request.peer = entry.value(QStringLiteral("peer")).toInt();
        requests.append(request);
    }
    return requests;
}

RecordedRequest RecordingServer::Last() const
{
    const QList<RecordedRequest> requests = Requests();
    // A test that expected a request gets a clear error instead of a default-constructed request.
    if (requests.isEmpty())
        Fail(QStringLiteral("the recording server received nothing"));
    return requests.last();
}

TestCertificates::TestCertificates()
{
    QProcess openssl;
    // The certificate script is run through bash with the private directory as its only argument,
    // and it writes its files there.
    openssl.start(QStringLiteral("bash"),
                  {ServersDir + QStringLiteral("make_test_certificates.sh"), dir_.path()});
    // The script gets up to 120 s. A timeout, a crash or a non-zero exit code all raise with the
    // script's stderr.
    if (!openssl.waitForFinished(120000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0)
        Fail(QStringLiteral("cannot make test certificates: ")
             + QString::fromLocal8Bit(openssl.readAllStandardError()));
}

QString TestCertificates::Path(const QString& fileName) const
{
    // Only joins the name onto the directory; it does not check that the file exists.
    return dir_.filePath(fileName);
}

// A port found free may be taken by another process before the server binds
// it; then the server ends at once and is started again on other ports.
static void StartWithRetries(const std::function<void()>& start, const std::function<void()>& reset)
{
    // start is called at most three times. After each of the first two failures, reset discards
    // what start built. The third failure rethrows the original exception.
    for (int attempt = 1;; ++attempt) {
        try {
            start();
            return;
        } catch (const std::exception&) {
            if (attempt == 3)
                throw;
            reset();
        }
    }
}

TlsServers::TlsServers(const TestCertificates& certificates)
{
    // [&] captures certificates by reference. This is sound because StartWithRetries calls start
    // synchronously inside this constructor.
    StartWithRetries([&] { Start(certificates); },
                     [this] {
                         // Stopping nginx releases the ports already bound. Clearing ports_ lets
                         // the next Start append a fresh set of entries, so Url never finds a
                         // stale port first.
                         child_.reset();
                         ports_.clear();
                     });
}

void TlsServers::Start(const TestCertificates& certificates)
{
    const QString d = dir_.path();
    QString servers;
    // name, certificate, protocols: "oldtls" offers only what current clients refuse.
    const QList<QStringList> layout = {
        {"good", "good", "TLSv1.2 TLSv1.3"},
        {"expired", "expired", "TLSv1.2 TLSv1.3"},
        {"otherhost", "otherhost", "TLSv1.2 TLSv1.3"},
        {"selfsigned", "selfsigned", "TLSv1.2 TLSv1.3"},
        {"oldtls", "good", "TLSv1 TLSv1.1"},
        {"tls12", "good", "TLSv1.2"},
        {"tls13", "good", "TLSv1.3"},
    };
    for (const QStringList& server : layout) {
        const int port = FreePort();
        // The port is recorded before nginx starts, because Start later polls every entry and Url
        // reads them.
        ports_.append({server[0], port});
        // %1 is the port, %2 and %3 are the certificate and key paths, %4 is the protocol list,
        // and %5 is the server name in the Set-Cookie header. The body echoes the method and the
        // Cookie header. SECLEVEL=0 keeps OpenSSL's default security level from refusing the older
        // protocols that "oldtls" offers.
        servers += QStringLiteral(
                       "  server {\n"
                       "    listen 127.0.0.1:%1 ssl;\n"
                       "    ssl_certificate %2;\n"
                       "    ssl_certificate_key %3;\n"
                       "    ssl_protocols %4;\n"
                       "    ssl_ciphers DEFAULT:@SECLEVEL=0;\n"
                       "    location / { add_header Set-Cookie \"tls=%5\"; return 200 \"secure $request_method $http_cookie\"; }\n"
                       "  }\n")
                       .arg(port)
                       .arg(certificates.Path(server[1] + QStringLiteral(".pem")),
                            certificates.Path(server[1] + QStringLiteral(".key")), server[2], server[0]);
    }
    // daemon off and master_process off keep nginx as the one foreground process that ChildProcess
    // started, so terminate stops the server itself. The pid file, the error log and every temp
    // path point into d, so nginx writes nothing outside the private directory. Each %1 is
    // replaced by d.
    const QString config = QStringLiteral(
                               "daemon off;\n"
                               "master_process off;\n"
                               "pid %1/nginx.pid;\n"
                               "error_log %1/error.log;\n"
                               "events { worker_connections 64; }\n"
                               "http {\n"
                               "  access_log off;\n"
                               "  client_body_temp_path %1/body;\n"
                               "  proxy_temp_path %1/proxy;\n"
                               "  fastcgi_temp_path %1/fastcgi;\n"
                               "  uwsgi_temp_path %1/uwsgi;\n"
                               "  scgi_temp_path %1/scgi;\n"
                               "%2"
                               "}\n")
                               .arg(d, servers);
    WriteFile(d + QStringLiteral("/nginx.conf"), config.toUtf8());
    // -p sets the prefix, -c the configuration, and -e the error log, so even messages written
    // before the configuration is read land in the private directory.
    child_ = std::make_unique<ChildProcess>(
        Program(QStringLiteral("nginx")),
        QStringList{QStringLiteral("-p"), d, QStringLiteral("-c"), d + QStringLiteral("/nginx.conf"),
                    QStringLiteral("-e"), d + QStringLiteral("/error.log")});
    // If nginx exits because one of its ports was taken, WaitForPort raises with its stderr, and
    // that triggers a retry.
    for (const auto& entry : ports_)
        child_->WaitForPort(entry.second);
}

QString TlsServers::Url(const QString& certificate, const QString& host) const
{
    for (const auto& [name, port] : ports_)
        if (name == certificate)
            return QStringLiteral("https://%1:%2/").arg(host).arg(port);
    // An unknown name raises. Fail is [[noreturn]], so no return follows.
    Fail(QStringLiteral("no server for ") + certificate);
}

Proxy::Proxy(const QString& user, const QString& password)
{
    // Only the child needs discarding between attempts, because Start overwrites port_ each time.
    StartWithRetries([&] { Start(user, password); }, [this] { child_.reset(); });
}

void Proxy::Start(const QString& user, const QString& password)
{
    port_ = FreePort();
    // Listen and Allow keep the proxy on loopback and limit it to local clients. BasicAuth makes
    // it demand the given credentials, as ProxyRefusalTest checks. The user and password are
    // written unquoted, so each must be a single word.
    const QString config = QStringLiteral(
                               "Port %1\n"
                               "Listen 127.0.0.1\n"
                               "Timeout 60\n"
                               "MaxClients 20\n"
                               "LogLevel Warning\n"
                               "Allow 127.0.0.1\n"
                               "BasicAuth %2 %3\n")
                               .arg(port_)
                               .arg(user, password);
    const QString path = dir_.filePath(QStringLiteral("tinyproxy.conf"));
    WriteFile(path, config.toUtf8());
    // -d keeps tinyproxy in the foreground, so the process ChildProcess holds is the server
    // itself, and the destructor stops it.
    child_ = std::make_unique<ChildProcess>(Program(QStringLiteral("tinyproxy")),
                                            QStringList{QStringLiteral("-d"), QStringLiteral("-c"), path});
    child_->WaitForPort(port_);
}

EnvironmentGuard::~EnvironmentGuard()
{
    // Saved values are put back first, then names that were unset before the first change are
    // removed again. Remember puts each name in at most one of the two lists.
    for (const auto& [name, value] : saved_)
        qputenv(name.constData(), value);
    for (const QByteArray& name : wasUnset_)
        qunsetenv(name.constData());
}

void EnvironmentGuard::Remember(const char* name)
{
    // Only the first touch of a name is recorded. After Set("A", "1") then Set("A", "2"), A still
    // returns to the value it had before the first Set.
    for (const auto& entry : saved_)
        if (entry.first == name)
            return;
    if (wasUnset_.contains(name))
        return;
    // qEnvironmentVariableIsSet tells set-but-empty from unset, so an empty variable is restored
    // as empty, not removed.
    if (qEnvironmentVariableIsSet(name))
        saved_.append({name, qgetenv(name)});
    else
        wasUnset_.append(name);
}

void EnvironmentGuard::Set(const char* name, const QString& value)
{
    Remember(name);
    // The value is stored in the locale's 8-bit encoding through toLocal8Bit.
    qputenv(name, value.toLocal8Bit());
}

void EnvironmentGuard::Clear(const char* name)
{
    Remember(name);
    qunsetenv(name);
}

} // namespace Loopback
