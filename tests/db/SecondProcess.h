#pragma once
// Jobs of this test binary run in another process on the same database, to see
// what a second program using the library does to the shared tables. The child
// is the binary itself, running one disabled test that reads its job from the
// environment and writes its results, one per line, into a file.
#include "db/DBobj.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SecondProcess {
public:
    // job "exec": runs each of sql as a command with the version stamps on.
    // job "keys": reserves count keys of table's column key with ProximoCodigo
    // (or ProximoCodigoNombre when nombre is set) and writes them.
    struct Job {
        QString job;
        QStringList sql;
        QString table;
        QString key;
        int count = 0;
        bool nombre = false;
    };

    SecondProcess(const TDBParameters& parameters, const QString& host, const Job& job);
    ~SecondProcess();

    // With gate set, the child connects, says it is ready and waits for Open();
    // children started together then run their jobs at the same time.
    void Start(bool gate = false);
    // Waits until the child has connected; false when it ended before that.
    bool WaitReady();
    void Open();
    // Waits for the end; true when the job passed. Output() then holds its lines.
    bool Finish();
    QStringList Output() const;
    QString Log() const { return log_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString log_;
};
