// An alias names a data source and nothing else, on every local access kind:
// whatever it holds, it cannot add keys to the connection string that opens the
// database (a driver library to load, another data source to reach). A user
// name or password is only that, even for a driver that reads keys out of a
// connection string without regard to braces (SQLite's).
#include "db/DBobj.h"
#include "platform/Odbc.h"
#include "tests/db/DbTestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Kind {
    const char* label;
    TDBAccess tipo;
};

class ConnectionStringQuotingTest : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        const QString goodFile = DbTestEnv::AddSqliteSource(QStringLiteral("cq_good"));
        // dbExpress takes an alias holding "=" into a connection string of its
        // own: a second name for the good database goes that way.
        DbTestEnv::Odbc().AddSqliteDsn(QStringLiteral("cq=good"), goodFile);
        otherFile = DbTestEnv::AddSqliteSource(QStringLiteral("cq_other"));
        AddTable(QStringLiteral("cq_good"), QStringLiteral("only_in_good"));
        AddTable(QStringLiteral("cq_other"), QStringLiteral("only_in_other"));
        markFile = DbTestEnv::Dir() + QStringLiteral("/loaded-") + QLatin1String(GetParam().label);
        QFile::remove(markFile);
        qputenv("TOLVANE_LOAD_MARK", markFile.toUtf8());
    }
    void TearDown() override { qunsetenv("TOLVANE_LOAD_MARK"); }

    static void AddTable(const QString& dsn, const QString& table)
    {
        Odbc::Connection connection;
        connection.Open(QStringLiteral("DSN=") + dsn);
        Odbc::Statement(connection).ExecDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (x INTEGER)").arg(table));
    }

    // Connects on the access kind under test; tables receives the table names
    // of the database it reached.
    bool Connects(const QString& alias, const QString& user = QStringLiteral("ana"),
                  const QString& password = QStringLiteral("pw"), QStringList* tables = nullptr) const
    {
        TDBParameters p;
        p.Alias = alias;
        p.Username = user;
        p.Password = password;
        p.Tipo = GetParam().tipo;
        DBConn c;
        if (!c.Connect(p, QString()))
            return false;
        if (tables)
            c.GetTableNames(*tables);
        return true;
    }

    // A copy of the marking library under a new name: a library that stays
    // loaded would not mark a second load of the same file.
    QString FreshLibrary()
    {
        const QString copy = DbTestEnv::Dir() + QStringLiteral("/mark-%1-%2.so")
                                                    .arg(QLatin1String(GetParam().label))
                                                    .arg(++copies);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TOLVANE_LOAD_MARK_LIBRARY), copy));
        return copy;
    }

    QString markFile;
    QString otherFile;
    int copies = 0;
};

TEST_P(ConnectionStringQuotingTest, AnAliasCannotLoadALibraryOrReachAnotherSource)
{
    ASSERT_TRUE(Connects(QStringLiteral("cq_good")));
    const QStringList aliases = {
        "x;Extended Properties=DRIVER={lib}",
        "x;DRIVER={lib}",
        "DRIVER={lib}",
        "x};DRIVER={lib};{",
        "x\";Extended Properties=\"DRIVER={lib}",
        "Nope;Extended Properties=DSN=cq_other",
        "Nope;DSN=cq_other",
        "x';Extended Properties='DSN=cq_other",
        "x\";Extended Properties=\"DSN=cq_other",
        "{cq_other}",
        "cq_other}",
        "cq_other;",
        " cq_other",
    };
    for (QString alias : aliases) {
        alias.replace(QStringLiteral("{lib}"), FreshLibrary());
        EXPECT_FALSE(Connects(alias)) << alias.toStdString();
        EXPECT_FALSE(QFile::exists(markFile)) << alias.toStdString() << ": the library was loaded";
        QFile::remove(markFile);
    }
}

// SQLite ignores the user and the password: the connection opens the data
// source's own database, whatever they hold.
TEST_P(ConnectionStringQuotingTest, AUserOrPasswordCannotLoadALibraryOrOpenAnotherDatabase)
{
    const QStringList values = {
        "pw;LoadExt={lib};",
        "pw;Database={other};",
        "pw};LoadExt={lib};{",
        "{pw;Database={other};}",
        "pw\";Extended Properties=\"DRIVER={lib}",
    };
    for (const QString& alias : {QStringLiteral("cq_good"), QStringLiteral("cq=good")}) {
        for (const bool inUser : {true, false}) {
            for (QString value : values) {
                value.replace(QStringLiteral("{lib}"), FreshLibrary());
                value.replace(QStringLiteral("{other}"), otherFile);
                const std::string label =
                    alias.toStdString() + (inUser ? ", user " : ", password ") + value.toStdString();
                QStringList tables;
                const bool connected = inUser ? Connects(alias, value, QStringLiteral("pw"), &tables)
                                              : Connects(alias, QStringLiteral("ana"), value, &tables);
                EXPECT_TRUE(connected) << label;
                EXPECT_TRUE(tables.contains(QStringLiteral("only_in_good"))) << label;
                EXPECT_FALSE(tables.contains(QStringLiteral("only_in_other"))) << label;
                EXPECT_FALSE(QFile::exists(markFile)) << label << ": the library was loaded";
                QFile::remove(markFile);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionStringQuotingTest,
                         testing::Values(Kind{"ado", BDAdo}, Kind{"dbexpress", BDSqlConn},
                                         Kind{"firedac", BDFireDac}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
