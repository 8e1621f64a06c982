#pragma once
// What the three connection components (ADO, dbExpress, FireDAC) share: one ODBC
// connection, opened where each component's settings say (a data source with
// its user and password, or an ODBC connection string), with transactions and
// the table list.
#include "platform/Component.h"
#include "platform/Odbc.h"

#include <QString>
#include <QStringList>

// A list of "name=value" lines, as the components keep their parameters.
class TParamList : public QStringList {
public:
    using QStringList::QStringList;
    TParamList() = default;
    TParamList(const QStringList& lines) : QStringList(lines) {}
    // The value of the first line of that name (letter case aside); empty when absent.
    QString Values(const QString& name) const;
    // Replaces the value of the first line of that name, or appends a line; an
    // empty value removes the line.
    void SetValues(const QString& name, const QString& value);
};

namespace OdbcText {
// A value for an ODBC connection string: in braces when it holds ";", "{", "}"
// or starts with a blank, so that it reaches the driver as one value.
QString Value(const QString& value);
// "DSN=alias;UID=user;PWD=password" (UID and PWD left out when empty).
QString DsnConnection(const QString& dsn, const QString& user, const QString& password);
// The MDB Tools driver on an Access database file: "DRIVER={MDBTools};DBQ=file".
QString AccessFileConnection(const QString& file);
} // namespace OdbcText

// Where a connection opens, as a component's settings give it: a data source by
// name with a user and a password, kept apart so that they reach the driver
// manager as separate values; an Access database file, for the MDB Tools
// driver; or an ODBC connection string for anything else (a caller's own
// string, other keys).
struct OdbcTarget {
    // Text is DsnConnection of the three.
    static OdbcTarget FromDataSource(const QString& dsn, const QString& user, const QString& password);
    // Text is AccessFileConnection of the file.
    static OdbcTarget FromAccessFile(const QString& file);
    static OdbcTarget FromString(const QString& connectionString);

    bool IsDataSource() const { return !Dsn.isEmpty(); }
    bool IsAccessFile() const { return !AccessFile.isEmpty(); }
    bool operator==(const OdbcTarget&) const = default;

    QString Text; // the target as one ODBC connection string, as the component shows it
    QString Dsn;  // empty when Text is what opens
    QString User;
    QString Password;
    QString AccessFile; // the database file of the MDB Tools driver; empty for the others
};

class TOdbcConnectionBase : public TComponent {
public:
    TOdbcConnectionBase() = default;
    ~TOdbcConnectionBase() override;

    bool Connected() const { return handle_.IsOpen(); }
    // Opening raises the driver's error (Odbc::Error) or EDatabaseError; opening
    // an open connection whose settings changed reopens it with the new ones;
    // closing ends an open transaction by rolling it back.
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; } // kept; nothing is ever prompted

    // Where opening goes, made from the settings.
    virtual OdbcTarget Target() const = 0;
    // That target as one ODBC connection string.
    QString OdbcConnectionString() const { return Target().Text; }

    bool InTransaction() const { return inTransaction_; }
    void StartTransaction(); // raises when one is open already
    void Commit();           // raises when none is open
    void Rollback();         // raises when none is open

    // Table names of the open connection (tables and views), system tables
    // only when asked for; list is cleared first. Raises when not connected.
    void GetTableNames(QStringList& list, bool systemTables = false);

    // The ODBC connection itself, for the datasets; raises when not connected.
    Odbc::Connection& Handle();

protected:
    // Called after the connection opened, to apply settings such as isolation.
    virtual void AfterConnect() {}
    void CheckConnected() const;

private:
    Odbc::Connection handle_;
    OdbcTarget openedWith_; // where the open connection went
    bool loginPrompt_ = true;
    bool inTransaction_ = false;
};
