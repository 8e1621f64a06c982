/*
 * Checks that ConnectionNaming::DefaultName puts an underscore in front and turns each character
 * outside ASCII letters, digits and underscore into one underscore, for example "año" into "_a_o"
 * and "" into "_".
 */
#include "db/ConnectionNaming.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionNamingTest, DefaultNameIsAlwaysAnIdentifier)
{
    const struct {
        const char* alias;
        const char* name;
    } cases[] = {
        {"Stock2024", "_Stock2024"},
        {"stock-2024", "_stock_2024"},
        {"my data.db", "_my_data_db"},
        {"a_b", "_a_b"},
        {"", "_"},
        {"año", "_a_o"},
        {"x;y=z", "_x_y_z"},
        {"9lives", "_9lives"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionNaming::DefaultName(QString::fromUtf8(c.alias)), QString::fromUtf8(c.name)) << c.alias;
}

} // namespace
