#pragma once
// The remote database service for tests, run from tests/support/servers on a free
// loopback port, with its own SQLite file and request log in a private directory.
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class RemoteService {
public:
    // Builds the SQLite file from the statements (one per item) and starts the
    // service with the extra arguments (such as "--status", "404").
    explicit RemoteService(const QStringList& schema, const QStringList& arguments = {});
    ~RemoteService(); // stops the service

    bool Started() const { return !url_.isEmpty(); }
    QString Error() const { return error_; }
    QString Url() const { return url_; } // http://127.0.0.1:<port>/ws/wsdata.exe
    QString Directory() const { return dir_.path(); }

    // The requests received so far, one JSON object each, in order.
    QList<QJsonObject> Requests() const;

private:
    bool Run(const QString& program, const QStringList& arguments, const QByteArray& input);

    QTemporaryDir dir_;
    QProcess process_;
    QString url_;
    QString error_;
};
