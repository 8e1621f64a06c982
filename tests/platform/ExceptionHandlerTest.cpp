/*
 * Checks that Application::Guarded runs a piece of work, turns whatever it throws into one
 * critical box with an Ok button and the application title, and lets the caller carry on. A
 * MessageBoxSpy is created before each call, and its shown() list is what the tests inspect. The
 * cases pair each kind of thrown value with its expected text: a full stop is added unless the
 * message already ends in one, and a thrown value that is not an exception gets a fixed text.
 */
#include "platform/ExceptionHandler.h"
#include "platform/Exceptions.h"
#include "tests/support/MessageBoxSpy.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One case: work is what Guarded runs, text is the exact message expected, and name becomes the
// gtest parameter name through the lambda given to the instantiation.
struct Raised {
    const char* name;
    std::function<void()> work;
    QString text; // what the box must show
};

class ExceptionHandlerTest : public ::testing::TestWithParam<Raised> {};

TEST_P(ExceptionHandlerTest, ShowsTheErrorInAStopBoxAndGoesOn)
{
    MessageBoxSpy spy;
    bool after = false;
    Application::Guarded(GetParam().work);
    after = true; // nothing crossed the guard
    EXPECT_TRUE(after);
    // ASSERT rather than EXPECT, because first() below needs exactly one recorded box.
    ASSERT_EQ(spy.shown().size(), 1);
    const auto& box = spy.shown().first();
    EXPECT_EQ(box.text, GetParam().text);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.title, Application::Title());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ExceptionHandlerTest,
    ::testing::Values(
        Raised{"PlatformError", [] { throw EFileError(QStringLiteral("No se puede abrir")); },
               QStringLiteral("No se puede abrir.")},
        Raised{"EndsInFullStop", [] { throw EConvertError(QStringLiteral("Fecha invalida.")); },
               QStringLiteral("Fecha invalida.")},
        Raised{"NonAscii", [] { throw EDatabaseError(QStringLiteral("Campo 'año' no existe")); },
               QStringLiteral("Campo 'año' no existe.")},
        Raised{"StandardError", [] { throw std::runtime_error("disk full"); },
               QStringLiteral("disk full.")},
        Raised{"AnythingElse", [] { throw 42; }, QStringLiteral("Unknown exception.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExceptionHandler, WorkThatRaisesNothingShowsNoBox)
{
    MessageBoxSpy spy;
    int runs = 0;
    Application::Guarded([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(spy.shown().isEmpty());
}

TEST(ExceptionHandler, TitleIsTheExecutableNameUpToItsFirstFullStop)
{
    // The expectation holds only while the test binary is named platform_tests, for example
    // platform_tests.exe.
    EXPECT_EQ(Application::Title(), QStringLiteral("platform_tests"));
}

TEST(ExceptionHandler, EmptyMessageGetsNoFullStop)
{
    // An empty message stays empty rather than becoming a lone full stop.
    EXPECT_EQ(Application::ExceptionText(QString()), QString());
}

} // namespace
