// The real program in the environment a user gives it: where the user's
// settings go, a memory limit that a normal run fits in, and the session's
// runtime directory.
#include "ProgramRun.h"
#include "VentanaFixture.h"
#include "WarehouseFixture.h"

#include "platform/RegistryFile.h"
#include "tests/support/MissingCapability.h"

#include <QDir>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace {

class ProgramEnvironmentTest : public VentanaTest {
protected:
    // A program environment with no data source registered and the offscreen platform.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ODBCSYSINI"), dir.path());
        environment.insert(QStringLiteral("ODBCINI"), Path(QStringLiteral("odbc.ini")));
        environment.insert(QString::fromLatin1(RegistryFile::DirectoryVariable), Path(QStringLiteral("registry")));
        return environment;
    }

    // A request whose alias names no data source: read in full, the program
    // stops at connecting, after it made the proxy settings in the user's hive.
    QString RequestWithoutSource() const
    {
        return Request(QStringLiteral("pedido.xml"), QStringLiteral("<Alias>NoSuchSource</Alias>"));
    }
};

struct ConfigHomeCase {
    const char* name;
    QString configHome; // "{dir}" stands for the test's directory
    QString hiveDir;
};

class UserHiveTest : public ProgramEnvironmentTest, public ::testing::WithParamInterface<ConfigHomeCase> {};

// A relative XDG_CONFIG_HOME is invalid by the XDG rules and ignored; otherwise
// the settings would move with the directory the program is started in.
TEST_P(UserHiveTest, TheUserHiveGoesWhereTheXdgRulesSay)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("cwd")));
    QProcessEnvironment environment = Environment();
    environment.remove(QString::fromLatin1(RegistryFile::DirectoryVariable));
    environment.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString(GetParam().configHome).replace(QStringLiteral("{dir}"), dir.path()));

    ProgramRun program(environment, {QStringLiteral("/REQUEST=") + RequestWithoutSource()}, Path(QStringLiteral("cwd")));
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.Finish(60000)) << "the program did not end";
    const QByteArray errors = program.Errors();

    EXPECT_TRUE(errors.contains(NoConecto.toUtf8())) << errors.toStdString();
    QFile hive(Path(GetParam().hiveDir + QStringLiteral("/HKEY_CURRENT_USER.reg")));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly)) << hive.fileName().toStdString();
    EXPECT_TRUE(hive.readAll().contains("[HKEY_CURRENT_USER\\Software\\Velmora\\Proxy]\n"));
    EXPECT_EQ(QDir(Path(QStringLiteral("cwd"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    ConfigHomes, UserHiveTest,
    ::testing::Values(ConfigHomeCase{"Relative", QStringLiteral("relcfg"), QStringLiteral("home/.config/tolvane")},
                      ConfigHomeCase{"RelativeWithDot", QStringLiteral("./relcfg"), QStringLiteral("home/.config/tolvane")},
                      ConfigHomeCase{"Unset", QString(), QStringLiteral("home/.config/tolvane")},
                      ConfigHomeCase{"Absolute", QStringLiteral("{dir}/xdg"), QStringLiteral("xdg/tolvane")}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's error output when it runs under an address-space limit (in
// kilobytes) until it ends.
QByteArray RunUnderLimit(const QProcessEnvironment& environment, qint64 limitKb, const QStringList& arguments)
{
    const QStringList underLimit = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                    QStringLiteral("ulimit -v \"$1\" && shift && exec \"$@\""), QStringLiteral("sh"),
                                    QString::number(limitKb)};
    ProgramRun program(environment, arguments, QString(), underLimit);
    program.Finish(60000);
    return program.Errors();
}

constexpr qint64 MiBInKb = 1024;

// The least address-space limit (in steps of 16 MiB) under which the program
// still ends with its own message when it has no request to read; 0 when none
// up to 1 GiB does.
qint64 NormalRunLimitKb(const QProcessEnvironment& environment)
{
    constexpr qint64 StepKb = 16 * MiBInKb;
    for (qint64 limitKb = 4 * StepKb; limitKb <= 64 * StepKb; limitKb += StepKb) {
        if (RunUnderLimit(environment, limitKb, {}).contains(SinParametro.toUtf8()))
            return limitKb;
    }
    return 0;
}

// A request of a few lines is read in what it takes, not in a buffer the size
// of the largest request allowed (64 MiB): it fits what a normal run takes,
// with 32 MiB to spare.
TEST_F(ProgramEnvironmentTest, ARequestIsReadUnderAMemoryLimitThatANormalRunFits)
{
    const qint64 normalKb = NormalRunLimitKb(Environment());
    ASSERT_GT(normalKb, 0) << "the program never started under 1 GiB of address space";

    const QByteArray errors =
        RunUnderLimit(Environment(), normalKb + 32 * MiBInKb, {QStringLiteral("/REQUEST=") + RequestWithoutSource()});
    EXPECT_TRUE(errors.contains(NoConecto.toUtf8())) << errors.toStdString();
}

// The user's hive of 150,000 keys with no subkeys (4 MiB, within the size
// limit) is read and written back in what a normal run takes and 160 MiB more.
// Read into a tree whose keys each held an empty container that reserved some
// 600 bytes, it took over 200 MiB more; read as it is now, about 110 MiB.
TEST_F(ProgramEnvironmentTest, AUserHiveOfManyKeysIsReadUnderAMemoryLimit)
{
    const qint64 normalKb = NormalRunLimitKb(Environment());
    ASSERT_GT(normalKb, 0) << "the program never started under 1 GiB of address space";

    QByteArray hive = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < 150000; ++i)
        hive += "[HKEY_CURRENT_USER\\k" + QByteArray::number(i) + "]\n\n";
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("registry")));
    Escribir(QStringLiteral("registry/HKEY_CURRENT_USER.reg"), hive);

    const QByteArray errors =
        RunUnderLimit(Environment(), normalKb + 160 * MiBInKb, {QStringLiteral("/REQUEST=") + RequestWithoutSource()});
    EXPECT_TRUE(errors.contains(NoConecto.toUtf8())) << errors.toStdString();
    QFile written(Path(QStringLiteral("registry/HKEY_CURRENT_USER.reg")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("[HKEY_CURRENT_USER\\k149999]\n")) << "the hive must keep its keys";
}

// A session's runtime directory that others may read (mode 0755) is one Qt
// passes over with a notice of its own; a good run still writes nothing to the
// error output, and a failed one only its own line.
TEST(RuntimeDirectoryTest, ADirectoryOthersMayReadAddsNothingToTheErrorOutput)
{
    WarehouseFixture& warehouse = SharedWarehouse(Engine::Sqlite);
    if (!warehouse.Ready())
        SKIP_FOR_MISSING_CAPABILITY(warehouse.Problem().toStdString());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    const QString reports = work.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(reports));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    QProcessEnvironment environment = warehouse.Environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    struct Case {
        const char* name;
        QString alias;
        int exitCode;
        QByteArray errors;
    };
    const Case cases[] = {
        {"good run", WarehouseFixture::Dsn(), 0, QByteArray()},
        {"failed run", QStringLiteral("NoSuchSource"), 1, (QStringLiteral("tolvane: ") + NoConecto + u'\n').toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRequest request;
        request.alias = c.alias;
        request.directorio = reports;
        WriteRequest(work.path(), request);
        ProgramRun program(environment, {QStringLiteral("/REQUEST=REQUEST.XML")}, work.path());
        ASSERT_TRUE(program.Finish(60000)) << "the run never ended";
        EXPECT_EQ(program.ExitCode(), c.exitCode);
        EXPECT_EQ(program.Errors().toStdString(), c.errors.toStdString());
    }
    EXPECT_EQ(QDir(reports).entryList(QDir::Files).size(), 1);
}

} // namespace
