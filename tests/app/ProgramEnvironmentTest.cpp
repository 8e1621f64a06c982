// The real program in the environment a user gives it: where the user's
// settings go, and a memory limit that a normal run fits in.
#include "VentanaFixture.h"

#include "platform/RegistryFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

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

    // Starts the program and waits until it reports a status text; it then
    // waits for the user. Gives the error output so far.
    static QByteArray RunUntilStatus(QProcess& program)
    {
        EXPECT_TRUE(program.waitForStarted());
        QByteArray errors;
        const QDeadlineTimer limit(60000);
        while (!errors.contains("tolvane: ") && !limit.hasExpired() && program.state() == QProcess::Running) {
            program.waitForReadyRead(500);
            errors += program.readAllStandardError();
        }
        return errors + program.readAllStandardError();
    }

    static void End(QProcess& program)
    {
        program.kill();
        program.waitForFinished();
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

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(Path(QStringLiteral("cwd")));
    program.start(QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane"), {QStringLiteral("/REQUEST=") + RequestWithoutSource()});
    const QByteArray errors = RunUntilStatus(program);
    End(program);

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

// The peak of the process's address space, from /proc, in kilobytes.
qint64 PeakAddressSpaceKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("VmPeak:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// A request of a few lines is read in what it takes, not in a buffer the size
// of the largest request allowed (64 MiB). The limit is what the program
// reaches when it has no request to read, plus 32 MiB to spare.
TEST_F(ProgramEnvironmentTest, ARequestIsReadUnderAMemoryLimitThatANormalRunFits)
{
    QProcess withoutRequest;
    withoutRequest.setProcessEnvironment(Environment());
    withoutRequest.start(QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane"), QStringList());
    const QByteArray baselineErrors = RunUntilStatus(withoutRequest);
    const qint64 baselineKb = PeakAddressSpaceKb(withoutRequest.processId());
    End(withoutRequest);
    ASSERT_TRUE(baselineErrors.contains(SinParametro.toUtf8())) << baselineErrors.toStdString();
    ASSERT_GT(baselineKb, 0);

    QProcess program;
    program.setProcessEnvironment(Environment());
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -v \"$1\" && exec \"$2\" \"$3\""), QStringLiteral("sh"),
                   QString::number(baselineKb + 32 * 1024), QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane"),
                   QStringLiteral("/REQUEST=") + RequestWithoutSource()});
    const QByteArray errors = RunUntilStatus(program);
    End(program);
    EXPECT_TRUE(errors.contains(NoConecto.toUtf8())) << errors.toStdString();
}

} // namespace
