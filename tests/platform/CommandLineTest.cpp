/*
 * Feeds CommandLine fixed argument lists and checks ParamCount and ParamStr. Empty arguments are
 * dropped and the rest are numbered from one. ParamStr(0) is the first entry exactly as given, and
 * indexes outside the range give empty text. For example, the program followed by "", "x", "", "",
 * "y", "" gives a count of 2, with "x" as 1 and "y" as 2.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList argv;
    QStringList expected; // ParamStr(1) .. ParamStr(ParamCount())
};

class CommandLineTest : public ::testing::TestWithParam<Case> {
protected:
    // The arguments are set through a static call, so each case resets them to keep one case's
    // list from reaching the next.
    void TearDown() override { CommandLine::Reset(); }
};

TEST_P(CommandLineTest, NumbersTheArgumentsAndSkipsEmptyOnes)
{
    CommandLine::SetArguments(GetParam().argv);
    ASSERT_EQ(ParamCount(), GetParam().expected.size());
    // value(0) gives empty text for the case with no arguments at all, so ParamStr(0) must also be
    // empty there.
    EXPECT_EQ(ParamStr(0), GetParam().argv.value(0));
    for (int i = 1; i <= ParamCount(); ++i)
        EXPECT_EQ(ParamStr(i), GetParam().expected.at(i - 1)) << i;
    // Past the last argument, and before the program, the text is empty.
    EXPECT_EQ(ParamStr(ParamCount() + 1), QString());
    EXPECT_EQ(ParamStr(-1), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"ProgramOnly", {"tolvane"}, {}},
        Case{"OneArgument", {"tolvane", "/REQUEST=/tmp/a b.xml"}, {"/REQUEST=/tmp/a b.xml"}},
        Case{"EmptyBeforeAndAfter", {"tolvane", "", "x", "", "", "y", ""}, {"x", "y"}},
        Case{"OnlyEmpty", {"tolvane", "", ""}, {}},
        Case{"BlanksAreNotEmpty", {"tolvane", " "}, {" "}},
        Case{"EmptyProgramName", {"", "x"}, {"x"}},
        Case{"NoArgumentsAtAll", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
