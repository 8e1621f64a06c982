// An alias names a data source and nothing else, on every local access kind:
// whatever it holds, it cannot add keys to the connection string that opens the
// database (a driver library to load, another data source to reach).
#include "db/DBobj.h"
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
        DbTestEnv::AddSqliteSource(QStringLiteral("cq_good"));
        DbTestEnv::AddSqliteSource(QStringLiteral("cq_other"));
        markFile = DbTestEnv::Dir() + QStringLiteral("/loaded-") + QLatin1String(GetParam().label);
        QFile::remove(markFile);
        qputenv("TOLVANE_LOAD_MARK", markFile.toUtf8());
    }
    void TearDown() override { qunsetenv("TOLVANE_LOAD_MARK"); }

    bool Connects(const QString& alias) const
    {
        TDBParameters p;
        p.Alias = alias;
        p.Username = QStringLiteral("ana");
        p.Password = QStringLiteral("pw");
        p.Tipo = GetParam().tipo;
        DBConn c;
        return c.Connect(p, QString());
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

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionStringQuotingTest,
                         testing::Values(Kind{"ado", BDAdo}, Kind{"dbexpress", BDSqlConn},
                                         Kind{"firedac", BDFireDac}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
