// The real program stopped by a signal: how the run ends and what the
// destination holds.
#include "ReportFailureFixture.h"

namespace {

// Stopped by SIGTERM: it ends at once, with 128 + 15 and its reason.
TEST_F(ProgramSignalTest, TerminatedMidRunLeavesNothing)
{
    ReportesAnteriores(salida);
    ProgramRun program(WithoutDisplay(warehouse->Environment()), Argumentos());
    ASSERT_TRUE(program.Started());
    EnviaMidRun(program, SIGTERM);

    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    Libero();
    EXPECT_EQ(program.Ending(), "exit code 143");
    EXPECT_EQ(program.Errors(), QByteArray("tolvane: Stopped by signal SIGTERM (Terminated).\n"));
    EsperoQueQuedenLosAnteriores(salida);
}

// Started under nohup, the hangup of the terminal that started it must not stop
// it: the run goes on and writes its report.
TEST_F(ProgramSignalTest, HangupIgnoredAtStartStaysIgnored)
{
    ProgramRun program(WithoutDisplay(warehouse->Environment()), Argumentos(), QString(), {QStringLiteral("nohup")});
    ASSERT_TRUE(program.Started());
    EnviaMidRun(program, SIGHUP);
    Libero();

    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    EXPECT_TRUE(program.ExitedNormally());
    EXPECT_EQ(program.ExitCode(), 0) << program.Errors().toStdString();
    const QStringList reportes = Entries(salida);
    ASSERT_EQ(reportes.size(), 1) << reportes.join(u' ').toStdString();
    EXPECT_TRUE(reportes.first().startsWith(u"Reporte") && reportes.first().endsWith(u".csv"))
        << reportes.first().toStdString();
}

} // namespace
