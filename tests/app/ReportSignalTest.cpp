// The real program stopped by a signal, or sent one late: how the run ends, what
// a script that started it makes of that, and what the destination holds.
#include "ReportFailureFixture.h"
#include "SilentDisplay.h"
#include "TerminalRun.h"

namespace {

// Stopped by SIGTERM: it ends at once by that signal (a shell reports 143) with
// its reason, leaving nothing.
TEST_F(ProgramSignalTest, TerminatedMidRunLeavesNothing)
{
    ReportesAnteriores(salida);
    ProgramRun program(WithoutDisplay(warehouse->Environment()), Argumentos());
    ASSERT_TRUE(program.Started());
    EnviaMidRun(program, SIGTERM);

    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    Libero();
    EXPECT_EQ(program.Ending(), "signal SIGTERM");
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

// A script's loop of two runs, interrupted with Ctrl-C at its terminal during
// the first run, stops there as the same loop over sleep does: a shell goes on
// after a program that ended by itself, even with 130, taking it that the
// program handled the interrupt. The second run must never start.
TEST_F(ProgramSignalTest, InterruptedRunStopsTheScriptThatStartedIt)
{
    for (const QString& d : {QStringLiteral("a"), QStringLiteral("b")}) {
        ASSERT_TRUE(QDir().mkpath(salida + u'/' + d));
        Pedido(WarehouseFixture::Dsn(), salida + u'/' + d, d + QStringLiteral(".xml"));
    }
    const QString bucle = QStringLiteral(
        "cd \"$1\" && for d in a b; do : > \"$d.started\"; \"$0\" \"/REQUEST=$d.xml\"; done");
    TerminalRun shell(WithoutDisplay(warehouse->Environment()),
                      {QStringLiteral("/bin/bash"), QStringLiteral("-c"), bucle,
                       QStringLiteral(TOLVANE_BINARY_DIR "/app/tolvane"), dir.path()});
    ASSERT_TRUE(shell.Started());
    const QDeadlineTimer limite(30000);
    while (ProgramaQueAbrio(Base()) == 0 && !limite.hasExpired())
        QThread::msleep(20);
    ASSERT_FALSE(limite.hasExpired()) << "the first run never opened the warehouse";
    ASSERT_TRUE(shell.Type("\x03"));
    Libero();

    ASSERT_TRUE(shell.Finish()) << shell.Output().toStdString();
    EXPECT_EQ(shell.EndingSignal(), SIGINT)
        << "the script ended with exit code " << shell.ExitCode() << "; terminal: " << shell.Output().toStdString();
    EXPECT_TRUE(shell.Output().contains("tolvane: Stopped by signal SIGINT (Interrupt).")) << shell.Output().toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("a.started"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b.started")))) << "the second run started";
    EXPECT_EQ(Entries(salida + QStringLiteral("/a")), QStringList());
    EXPECT_EQ(Entries(salida + QStringLiteral("/b")), QStringList());
}

// A run that waits on its display while it starts (a stalled X forwarding) is
// stopped there as well: with its reason, by the signal itself, leaving nothing.
struct EarlyStop {
    const char* name;
    int signal;
    std::string ending;
    QByteArray errors;
};

class StoppedWhileStartingTest : public OlderReportsTest, public ::testing::WithParamInterface<EarlyStop> {};

TEST_P(StoppedWhileStartingTest, EndsByTheSignal)
{
    const EarlyStop& c = GetParam();
    SilentDisplay display;
    ASSERT_TRUE(display.Listening()) << "no free display number";
    ReportesAnteriores(salida);
    QProcessEnvironment environment = WithoutDisplay(warehouse->Environment());
    environment.insert(QStringLiteral("DISPLAY"), display.Name());
    ProgramRun program(environment, Argumentos());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(display.Connected(30000)) << "the program never reached its display";
    ::kill(pid_t(program.Pid()), c.signal);

    ASSERT_TRUE(program.Finish()) << "the signal did not end the run";
    EXPECT_EQ(program.Ending(), c.ending);
    EXPECT_EQ(program.Errors(), c.errors);
    EsperoQueQuedenLosAnteriores(salida);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StoppedWhileStartingTest,
    ::testing::Values(
        EarlyStop{"Terminated", SIGTERM, "signal SIGTERM", "tolvane: Stopped by signal SIGTERM (Terminated).\n"},
        EarlyStop{"Interrupted", SIGINT, "signal SIGINT", "tolvane: Stopped by signal SIGINT (Interrupt).\n"},
        EarlyStop{"HungUp", SIGHUP, "signal SIGHUP", "tolvane: Stopped by signal SIGHUP (Hangup).\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An error output whose reader has gone (a log collector restarted, "2>&1 |
// head -0") changes nothing: writing the reason there fails quietly.
struct ClosedErrorOutput {
    const char* name;
    QString alias;
    int signal; // sent mid-run; 0 for none
    std::string ending;
};

class ClosedErrorOutputTest : public ProgramSignalTest, public ::testing::WithParamInterface<ClosedErrorOutput> {};

TEST_P(ClosedErrorOutputTest, EndsAsWithAReader)
{
    const ClosedErrorOutput& c = GetParam();
    ReportesAnteriores(salida);
    ProgramRun program(WithoutDisplay(warehouse->Environment()), {QStringLiteral("/REQUEST=") + Pedido(c.alias, salida)},
                       QString(), {}, ErrorOutput::PipeWithoutReader);
    ASSERT_TRUE(program.Started());
    if (c.signal != 0)
        EnviaMidRun(program, c.signal);

    ASSERT_TRUE(program.Finish());
    Libero();
    EXPECT_EQ(program.Ending(), c.ending);
    EsperoQueQuedenLosAnteriores(salida);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClosedErrorOutputTest,
    ::testing::Values(ClosedErrorOutput{"Terminated", WarehouseFixture::Dsn(), SIGTERM, "signal SIGTERM"},
                      ClosedErrorOutput{"HeadlessFailure", QStringLiteral("NoExisteEsteOrigen"), 0, "exit code 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop signal that comes once the report's rename has returned: from the
// rename on the outcome is the rename's, so that a scheduler does not retry a
// run whose report stands, nor take a failed one for stopped. The signal is sent
// by a library preloaded into the program, right after the rename.
struct LateSignal {
    const char* name;
    bool renameFails;
    std::string ending;
};

class LateSignalTest : public OlderReportsTest, public ::testing::WithParamInterface<LateSignal> {};

TEST_P(LateSignalTest, TheRenameDecidesTheOutcome)
{
    const LateSignal& c = GetParam();
    ReportesAnteriores(salida);
    QProcessEnvironment environment = WithoutDisplay(warehouse->Environment());
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TOLVANE_LATE_SIGNAL_LIBRARY));
    const QString enviada = Path(QStringLiteral("senal-enviada"));
    environment.insert(QStringLiteral("TOLVANE_LATE_SIGNAL_MARK"), enviada);
    if (c.renameFails)
        environment.insert(QStringLiteral("TOLVANE_LATE_SIGNAL"), QStringLiteral("rename-fails"));
    ProgramRun program(environment, Argumentos());
    ASSERT_TRUE(program.Started());

    ASSERT_TRUE(program.Finish()) << program.Errors().toStdString();
    EXPECT_TRUE(QFileInfo::exists(enviada)) << "the report's rename never sent the signal";
    EXPECT_EQ(program.Ending(), c.ending) << program.Errors().toStdString();
    if (c.renameFails) {
        EXPECT_TRUE(program.Errors().startsWith("tolvane: ")) << program.Errors().toStdString();
        EsperoQueQuedenLosAnteriores(salida);
        return;
    }
    EXPECT_EQ(program.Errors(), QByteArray());
    EXPECT_EQ(Entries(salida), anteriores) << "the report under one of its names, no temporary file";
    QStringList contenidos;
    for (const QString& nombre : anteriores)
        contenidos << QString::fromLatin1(ReadFile(salida + u'/' + nombre).left(11));
    contenidos.sort();
    EXPECT_EQ(contenidos, QStringList({QStringLiteral("Movimiento;"), QStringLiteral("older repor")}));
}

INSTANTIATE_TEST_SUITE_P(Renames, LateSignalTest,
                         ::testing::Values(LateSignal{"Renamed", false, "exit code 0"},
                                           LateSignal{"RenameFailed", true, "exit code 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
