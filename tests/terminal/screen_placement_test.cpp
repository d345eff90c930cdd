/*
 * Checks where the 25x80 screen goes in a terminal of a given size, and the sizes that have no
 * place for it.
 */
#include "terminal/screen_placement.hpp"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(PlaceScreen, CentredInALargerTerminalAndRow25LeftOutAt24Rows) {
    struct Case {
        int rows, columns;
        int top, left, shown;
    };
    // Spare rows and columns are halved, rounding down: 27x84 gives top 1 and left 2, while one
    // spare row or column moves nothing.
    const Case cases[] = {
        {25, 80, 0, 0, 25}, {24, 80, 0, 0, 24}, {24, 100, 0, 10, 24}, {24, 81, 0, 0, 24},
        {26, 80, 0, 0, 25}, {27, 84, 1, 2, 25}, {30, 100, 2, 10, 25}, {200, 300, 87, 110, 25},
    };
    for (const Case& c : cases) {
        const auto place = PlaceScreen(c.rows, c.columns);
        // Stops here when there is no place, before it is dereferenced.
        ASSERT_TRUE(place) << c.rows << "x" << c.columns;
        EXPECT_EQ(place->top, c.top) << c.rows << "x" << c.columns;
        EXPECT_EQ(place->left, c.left) << c.rows << "x" << c.columns;
        EXPECT_EQ(place->rows, c.shown) << c.rows << "x" << c.columns;
    }
}

TEST(PlaceScreen, NowhereOnFewerThan24RowsOr80Columns) {
    // Room in one direction does not make up for the other, as 23x200 shows.
    for (auto [rows, columns] : {std::pair{23, 80}, {24, 79}, {100, 79}, {23, 200}, {1, 1}, {0, 0}})
        EXPECT_FALSE(PlaceScreen(rows, columns)) << rows << "x" << columns;
}

}  // namespace
}  // namespace tabulon
