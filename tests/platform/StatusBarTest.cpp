/*
 * Checks that a status bar lays its panels out left to right at the widths they were added with,
 * that the last panel stretches to the right edge, and that a panel index out of range raises
 * EListError. Each layout case runs in a 600-pixel-wide window, and the panels are matched to the
 * bar's direct QLabel children by their order in findChildren.
 */
#include "platform/Exceptions.h"
#include "platform/StatusBar.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The name only labels the generated test, and the widths go to AddPanel in this order.
struct Panels {
    const char* name;
    QList<int> widths;
};

class StatusBarTest : public ::testing::TestWithParam<Panels> {};

TEST_P(StatusBarTest, PanelsKeepTheirWidthsAndTheLastReachesTheEnd)
{
    QWidget window;
    window.resize(600, 100);
    TStatusBar bar(&window);
    // The bar fills the bottom 20 pixels of the 600 by 100 window, so its full width is 600.
    bar.setGeometry(0, 80, 600, 20);
    for (int width : GetParam().widths)
        bar.AddPanel(width);
    window.show();
    // Lets show and layout take effect before any label geometry is read.
    QApplication::processEvents();

    ASSERT_EQ(bar.PanelCount(), GetParam().widths.size());
    const QList<QLabel*> labels = bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    int right = 0;
    for (int i = 0; i < bar.PanelCount(); ++i) {
        EXPECT_EQ(bar.PanelWidth(i), GetParam().widths.at(i));
        bar.SetPanelText(i, QStringLiteral("panel %1").arg(i));
        EXPECT_EQ(bar.PanelText(i), QStringLiteral("panel %1").arg(i));
        const QRect shown = labels.at(i)->geometry();
        if (i + 1 < bar.PanelCount()) {
            EXPECT_EQ(shown.width(), GetParam().widths.at(i)) << i;
        }
        // QRect::right() is left + width - 1, so labels that touch with no gap still pass this
        // check.
        EXPECT_GE(shown.left(), right) << i; // in order, left to right
        right = shown.right();
    }
    // The last panel takes what is left, beyond its own width.
    EXPECT_GT(labels.last()->width(), GetParam().widths.last());
    // With {50, 80, 100}, for example, the last label must end past pixel 560.
    EXPECT_GT(right, 600 - 40);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StatusBarTest,
                         ::testing::Values(Panels{"One", {200}}, Panels{"Two", {120, 200}},
                                           Panels{"Three", {50, 80, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With one panel, 0 is the only valid index, so both 1 and -1 must raise.
TEST(StatusBar, PanelOutOfRangeRaises)
{
    TStatusBar bar;
    bar.AddPanel(200);
    EXPECT_THROW(bar.PanelText(1), EListError);
    EXPECT_THROW(bar.SetPanelText(-1, QStringLiteral("x")), EListError);
    EXPECT_THROW(bar.PanelWidth(1), EListError);
}

} // namespace
