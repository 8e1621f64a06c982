// DBConn on an Access database file (Path set), for the ADO and FireDAC kinds,
// through the MDB Tools ODBC driver, on two real .mdb files; every value read
// is compared with what mdb-export prints of the same table.
#include "db/DBobj.h"
#include "db/ImpQuery.h"
#include "platform/DataSet.h"
#include "platform/TDateTime.h"
#include "tests/db/AccessFiles.h"
#include "tests/db/DbTestEnv.h"
#include "tests/support/MissingCapability.h"

#include <QDir>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

namespace {

struct Kind {
    const char* label;
    TDBAccess kind;
};

void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.label;
}

std::string KindName(const testing::TestParamInfo<Kind>& info)
{
    return info.param.label;
}

// A value of the dataset in the form mdb-export prints it; no value for NULL.
AccessFiles::Cell ExportForm(const TField& field)
{
    if (field.IsNull())
        return std::nullopt;
    switch (field.DataType()) {
    case ftBoolean:
        return field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case ftDate:
    case ftTime:
    case ftDateTime:
        return DateTimeConv::ToQDateTime(field.AsDateTime()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return field.AsString();
    }
}

std::string Show(const AccessFiles::Cell& cell)
{
    return cell ? '"' + cell->toStdString() + '"' : std::string("NULL");
}

class AccessFileTest : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        DbTestEnv::Odbc(); // the private driver registrations, MDB Tools among them
        if (AccessFiles::Dir().isEmpty())
            SKIP_FOR_MISSING_CAPABILITY("no Access test files (TOLVANE_TEST_MDB_DIR is not set): run scripts/test, "
                                        "which fetches them and sets it");
        for (const char* name : {"fruit.mdb", "node-adodb.mdb"})
            ASSERT_TRUE(QFile::exists(AccessFiles::Path(QLatin1String(name))))
                << name << " is missing from " << AccessFiles::Dir().toStdString();
    }

    TDBParameters Parameters(const QString& file) const
    {
        TDBParameters p;
        p.Tipo = GetParam().kind;
        p.Path = file;
        return p;
    }

    // Reads the whole table and compares it, value by value, with mdb-export.
    static void ExpectSameAsExport(DBConn& c, const QString& file, const QString& table)
    {
        SCOPED_TRACE(table.toStdString());
        const AccessFiles::Table expected = AccessFiles::Export(file, table);
        ASSERT_FALSE(expected.rows.empty());
        TImpQuery q(&c, true);
        q.GetSql() = QStringList{QStringLiteral("SELECT * FROM [%1]").arg(table)};
        q.SetActive(true);
        QStringList names;
        q.GetFieldNames(names);
        ASSERT_EQ(names, expected.columns);
        size_t row = 0;
        for (; !q.GetEof(); q.Next(), ++row) {
            ASSERT_LT(row, expected.rows.size()) << "more rows than mdb-export prints";
            const auto& cells = expected.rows[row];
            ASSERT_EQ(cells.size(), size_t(names.size())) << "row " << row;
            for (int i = 0; i < names.size(); ++i) {
                const AccessFiles::Cell actual = ExportForm(*q.GetFields()[i]);
                EXPECT_EQ(actual, cells[i])
                    << "row " << row << ", column " << names[i].toStdString() << ": " << Show(actual)
                    << " where mdb-export prints " << Show(cells[i]);
            }
        }
        EXPECT_EQ(row, expected.rows.size());
    }
};

TEST_P(AccessFileTest, ReadsEveryTableAsMdbExportDoes)
{
    const struct {
        const char* file;
        const char* table;
    } tables[] = {
        // A number, two texts (one row in Chinese), a date and a boolean.
        {"node-adodb.mdb", "Users"},
        // Ten integer columns, several of them NULL in some rows.
        {"fruit.mdb", "Fruit"},
        {"fruit.mdb", "Fruit Salad"},
        {"fruit.mdb", "Veggie Salad"},
        {"fruit.mdb", "Muffin/Bread"},
        {"fruit.mdb", "Dried"},
    };
    for (const auto& t : tables) {
        const QString file = AccessFiles::Path(QLatin1String(t.file));
        DBConn c;
        ASSERT_TRUE(c.Connect(Parameters(file), QString())) << t.file;
        ExpectSameAsExport(c, file, QString::fromUtf8(t.table));
    }
}

// A file's path reaches the driver as the bytes it has on disk.
TEST_P(AccessFileTest, OpensFilesUnderDirectoriesOutsideAscii)
{
    const QString original = AccessFiles::Path(QStringLiteral("node-adodb.mdb"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* place : {"Ñandú/José", "日本語", "año"}) {
        SCOPED_TRACE(place);
        const QString folder = dir.filePath(QString::fromUtf8(place));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString copy = folder + QStringLiteral("/usuarios.mdb");
        ASSERT_TRUE(QFile::copy(original, copy));
        DBConn c;
        ASSERT_TRUE(c.Connect(Parameters(copy), QString()));
        ExpectSameAsExport(c, original, QStringLiteral("Users"));
    }
}

// Only an Access database opens: anything else gives false, as a missing file does.
TEST_P(AccessFileTest, FileThatIsNoAccessDatabaseDoesNotConnect)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QByteArray content; // empty: a 0-byte file
        bool create;
    } files[] = {
        {"empty.mdb", QByteArray(), true},
        {"notes.mdb", QByteArray("Fruit,Fiber\nApple,2\n"), true},
        {"missing.mdb", QByteArray(), false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QLatin1String(f.name));
        if (f.create) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.content);
        }
        DBConn c;
        EXPECT_FALSE(c.Connect(Parameters(path), QString()));
        EXPECT_FALSE(c.IsConnected());
    }
}

// The driver runs simple SELECTs only: a command it cannot run raises its error,
// the connection stays usable and the file is left as it was.
TEST_P(AccessFileTest, CommandTheDriverCannotRunLeavesFileAndConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString original = AccessFiles::Path(QStringLiteral("node-adodb.mdb"));
    const QString copy = dir.filePath(QStringLiteral("usuarios.mdb"));
    ASSERT_TRUE(QFile::copy(original, copy));
    QFile before(original);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();

    DBConn c;
    ASSERT_TRUE(c.Connect(Parameters(copy), QString()));
    TImpQuery q(&c, true);
    q.GetSql() = QStringList{QStringLiteral("UPDATE Users SET UserSex = 'x' WHERE UserId = 1")};
    try {
        q.ExecSQL();
        ADD_FAILURE() << "the driver ran an UPDATE";
    } catch (const EDatabaseError& error) {
        EXPECT_FALSE(error.Message().isEmpty());
        EXPECT_FALSE(error.Message().contains(QLatin1String("without a diagnostic record")))
            << error.Message().toStdString();
    }
    EXPECT_TRUE(c.IsConnected());
    ExpectSameAsExport(c, copy, QStringLiteral("Users"));
    c.DeConnect();

    QFile after(copy);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == bytes) << "the file changed";
}

// Sets the process's locale for the life of the object, then restores it.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : previous_(setlocale(LC_ALL, nullptr)) { setlocale(LC_ALL, name); }
    ~ScopedLocale() { setlocale(LC_ALL, previous_.constData()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QByteArray previous_;
};

// Text outside ASCII in a statement reaches the driver as written, whatever
// character set the locale has.
TEST_P(AccessFileTest, StatementTextOutsideAsciiUnderAnyLocale)
{
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        ScopedLocale scoped(locale);
        DBConn c;
        ASSERT_TRUE(c.Connect(Parameters(AccessFiles::Path(QStringLiteral("node-adodb.mdb"))), QString()));
        TImpQuery q(&c, true);
        q.GetSql() = QStringList{QStringLiteral("SELECT UserId, UserSex FROM Users WHERE UserName = '张三'")};
        q.SetActive(true);
        ASSERT_FALSE(q.GetEof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("UserId"))->AsInteger(), 3);
        EXPECT_EQ(q.FieldByName(QStringLiteral("UserSex"))->AsString(), QStringLiteral("男"));
        q.Next();
        EXPECT_TRUE(q.GetEof());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AccessFileTest,
                         testing::Values(Kind{"ado", BDAdo}, Kind{"firedac", BDFireDac}), KindName);

} // namespace
