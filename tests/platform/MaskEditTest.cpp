/*
 * Checks that a mask such as !99/99/0000;1;_ becomes a Qt input mask whose '/' is the process date
 * separator, and that TMaskEdit keeps the mask as given while its text uses that separator. The
 * fixture sets the separator for each parameter and restores the shared settings afterwards.
 */
#include "platform/FormatSettings.h"
#include "platform/MaskEdit.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QChar separator;
    QString qtMask;
    QString empty;
    QString filled;
};

class MaskEditTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        saved_ = FormatSettings();
        FormatSettings().DateSeparator = GetParam().separator;
    }
    void TearDown() override { FormatSettings() = saved_; }

private:
    TFormatSettings saved_;
};

TEST_P(MaskEditTest, DateMaskUsesTheLocaleSeparator)
{
    // In Qt masks 9 is a required digit and 0 an optional one, so the 9s and 0s trade places. The
    // leading ! and the ;1 part are dropped, and the blank mark after the last semicolon is kept.
    const QString mask = QStringLiteral("!99/99/0000;1;_");
    EXPECT_EQ(QtInputMask(mask), GetParam().qtMask);

    TMaskEdit edit;
    edit.SetEditMask(mask);
    EXPECT_EQ(edit.EditMask(), mask);
    // Text() shows unfilled positions as spaces; displayText() shows the blank mark instead, as
    // the next test checks.
    EXPECT_EQ(edit.Text(), GetParam().empty);

    edit.SetText(GetParam().filled);
    EXPECT_EQ(edit.Text(), GetParam().filled);
    EXPECT_EQ(edit.displayText(), GetParam().filled);
}

INSTANTIATE_TEST_SUITE_P(
    Separators, MaskEditTest,
    ::testing::Values(Case{"Slash", u'/', "00/00/9999;_", "  /  /    ", "15/01/2024"},
                      Case{"Hyphen", u'-', "00-00-9999;_", "  -  -    ", "15-01-2024"},
                      Case{"Dot", u'.', "00.00.9999;_", "  .  .    ", "05.11.1999"},
                      // A separator that Qt reads as a mask instruction is escaped.
                      Case{"Hash", u'#', "00\\#00\\#9999;_", "  #  #    ", "01#02#2003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaskEdit, EmptyPositionsShowTheBlankMark)
{
    TMaskEdit edit;
    edit.SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("__/__/____"));
}

TEST(MaskEdit, WithoutMaskTheTextIsAsSet)
{
    TMaskEdit edit;
    edit.SetText(QStringLiteral("abc"));
    EXPECT_EQ(edit.Text(), QStringLiteral("abc"));
}

} // namespace
