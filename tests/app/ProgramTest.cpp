// The program as a process: its arguments come from argv, the status text of a
// request that fails is also written to the error output, and the window stays
// open until it is closed (here the test ends it).
#include "VentanaFixture.h"

#include "platform/RegistryFile.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Run {
    const char* name;
    QStringList arguments; // "{dir}" stands for the test's directory
    QString status;
};

class ProgramTest : public VentanaTest, public ::testing::WithParamInterface<Run> {};

TEST_P(ProgramTest, ShowsTheStatusTextAndWaits)
{
    Escribir(QStringLiteral("malo.xml"), "<Request>");
    Escribir(QStringLiteral("pedido año ñ.xml"), "<Request>");
    QStringList arguments;
    for (QString argument : GetParam().arguments)
        arguments << argument.replace(QStringLiteral("{dir}"), dir.path());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The mail client reads the registry at start-up; this run gets its own.
    environment.insert(QString::fromLatin1(RegistryFile::DirectoryVariable), dir.filePath(QStringLiteral("registry")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardError); // what waitForReadyRead waits for
    program.start(QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane"), arguments);
    ASSERT_TRUE(program.waitForStarted());

    const QByteArray expected = (QStringLiteral("tolvane: ") + GetParam().status).toUtf8();
    QByteArray errors;
    while (!errors.contains(expected) && program.state() == QProcess::Running
           && program.waitForReadyRead(60000))
        errors += program.readAllStandardError();
    errors += program.readAllStandardError();

    EXPECT_TRUE(errors.contains(expected)) << errors.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running); // the window waits for the user
    program.kill();
    program.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramTest,
    ::testing::Values(Run{"NoArguments", {}, SinParametro},
                      Run{"EmptyArgumentsAndLowerCaseName", {"", "/request={dir}/falta.xml", ""}, NoExiste},
                      Run{"NotWellFormed", {"/REQUEST={dir}/malo.xml"}, NoValido},
                      // Found, so the argument's bytes were read as the file name's.
                      Run{"PathWithBlanksAndAccents", {"/REQUEST={dir}/pedido año ñ.xml"}, NoValido}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
