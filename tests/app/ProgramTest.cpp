// The program as a process: its arguments come from argv, and where nobody can
// see the window (no display, or the offscreen or minimal platform named by the
// user) a request that fails ends the run with its status text on the error
// output and exit code 1, instead of leaving a window open that nobody can close.
#include "ProgramRun.h"
#include "VentanaFixture.h"

#include "platform/RegistryFile.h"

namespace {

struct Run {
    const char* name;
    QStringList arguments; // "{dir}" stands for the test's directory
    QString status;
    QString platform; // the Qt platform the user names, if any
};

class ProgramTest : public VentanaTest, public ::testing::WithParamInterface<Run> {};

TEST_P(ProgramTest, EndsWithTheStatusTextAndExitCode1)
{
    Escribir(QStringLiteral("malo.xml"), "<Request>");
    Escribir(QStringLiteral("pedido año ñ.xml"), "<Request>");
    QStringList arguments;
    for (QString argument : GetParam().arguments)
        arguments << argument.replace(QStringLiteral("{dir}"), dir.path());

    QProcessEnvironment environment = WithoutDisplay(QProcessEnvironment::systemEnvironment());
    if (!GetParam().platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), GetParam().platform);
    // The mail client reads the registry at start-up; this run gets its own.
    environment.insert(QString::fromLatin1(RegistryFile::DirectoryVariable), dir.filePath(QStringLiteral("registry")));
    ProgramRun program(environment, arguments);
    ASSERT_TRUE(program.Started());

    ASSERT_TRUE(program.Finish()) << "the run never ended; error output: " << program.Errors().toStdString();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 1);
    // Only the program's own line: no notice of the platform in between.
    EXPECT_EQ(program.Errors(), (QStringLiteral("tolvane: ") + GetParam().status + u'\n').toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramTest,
    ::testing::Values(Run{"NoArguments", {}, SinParametro, {}},
                      Run{"Missing", {"/REQUEST=/nonexistent.xml"}, NoExiste, {}},
                      Run{"EmptyArgumentsAndLowerCaseName", {"", "/request={dir}/falta.xml", ""}, NoExiste, {}},
                      Run{"NotWellFormed", {"/REQUEST={dir}/malo.xml"}, NoValido, {}},
                      // Found, so the argument's bytes were read as the file name's.
                      Run{"PathWithBlanksAndAccents", {"/REQUEST={dir}/pedido año ñ.xml"}, NoValido, {}},
                      Run{"OffscreenNamedByTheUser", {"/REQUEST={dir}/malo.xml"}, NoValido, "offscreen"},
                      Run{"MinimalNamedByTheUser", {"/REQUEST=/nonexistent.xml"}, NoExiste, "minimal"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
