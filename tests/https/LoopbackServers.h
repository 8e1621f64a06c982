#pragma once
// Real servers on 127.0.0.1 for the client's tests: a recording HTTP server,
// nginx with TLS certificates of a test authority, and tinyproxy. Each is
// started on a free port in a private directory and stopped by its destructor.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Loopback {

int FreePort();

// One child process, stopped (and waited for) when this object goes.
class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    QProcess& process() { return process_; }
    // Waits until a connection to the port succeeds; raises when the process
    // ends first or never listens.
    void WaitForPort(int port);

private:
    QProcess process_;
};

struct RecordedRequest {
    QString method;
    QString path;
    QString version; // "HTTP/1.1"
    QList<QPair<QString, QString>> headers; // in the order received
    QByteArray body;
    QList<QPair<QString, QString>> cookies;
    int peer = 0; // the client's port: one per connection

    QString Header(const QString& name) const; // first of that name, case-insensitive
    bool HasHeader(const QString& name) const;
    QStringList HeaderLines() const; // "Name: value"
};

class RecordingServer {
public:
    RecordingServer();
    int Port() const { return port_; }
    // http://127.0.0.1:<port><pathAndQuery>
    QString Url(const QString& pathAndQuery) const;
    QList<RecordedRequest> Requests() const;
    RecordedRequest Last() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<ChildProcess> child_;
    int port_ = 0;
};

// A test authority and server certificates made with openssl (see
// make_test_certificates.sh for the names).
class TestCertificates {
public:
    TestCertificates();
    QString Path(const QString& fileName) const;
    QString CaFile() const { return Path(QStringLiteral("ca.pem")); }

private:
    QTemporaryDir dir_;
};

// nginx answering every request over TLS with "secure <method> <cookies>", one port per
// certificate.
class TlsServers {
public:
    explicit TlsServers(const TestCertificates& certificates);
    QString Url(const QString& certificate, const QString& host = QStringLiteral("127.0.0.1")) const;

private:
    void Start(const TestCertificates& certificates);
    QTemporaryDir dir_;
    QList<QPair<QString, int>> ports_;
    std::unique_ptr<ChildProcess> child_;
};

// tinyproxy asking for Basic credentials.
class Proxy {
public:
    Proxy(const QString& user, const QString& password);
    int Port() const { return port_; }

private:
    void Start(const QString& user, const QString& password);
    QTemporaryDir dir_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> child_;
};

// Sets or clears environment variables and puts them back afterwards.
class EnvironmentGuard {
public:
    ~EnvironmentGuard();
    void Set(const char* name, const QString& value);
    void Clear(const char* name);

private:
    void Remember(const char* name);
    QList<QPair<QByteArray, QByteArray>> saved_;
    QList<QByteArray> wasUnset_;
};

} // namespace Loopback
