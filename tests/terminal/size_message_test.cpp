/*
 * Pins the wording SizeMessage gives for a terminal below 80x24. The first test gives exact texts
 * at widths around the points where a longer form stops fitting; the second sweeps widths for what
 * must hold whatever the wording.
 */
#include "terminal/size_message.hpp"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(SizeMessage, LongestFormThatFitsTheWidth) {
    struct Case {
        int columns, rows;
        const char* message;
    };
    // The size is part of the text, so its digits move the limits: "now 38x5" makes a line of
    // exactly 38 characters, while 38x20 would need 39.
    const Case cases[] = {
        {80, 23, "TABULON needs 80x24, this one is 80x23 - enlarge it, or Ctrl+C to leave"},
        {79, 25, "TABULON needs 80x24, this one is 79x25 - enlarge it, or Ctrl+C to leave"},
        {71, 10, "TABULON needs 80x24, this one is 71x10 - enlarge it, or Ctrl+C to leave"},
        {70, 10, "TABULON needs 80x24, this one is 70x10 - Ctrl+C to leave"},
        {56, 20, "TABULON needs 80x24, this one is 56x20 - Ctrl+C to leave"},
        {55, 20, "Need 80x24, now 55x20 - Ctrl+C to leave"},
        {38, 5, "Need 80x24, now 38x5 - Ctrl+C to leave"},
        {37, 5, "Need 80x24, now 37x5, Ctrl+C quits"},
        {33, 5, "Need 80x24, Ctrl+C quits"},
        {23, 5, "Need 80x24"},
        {4, 2, "Need"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SizeMessage(c.columns, c.rows), c.message) << c.columns << "x" << c.rows;
    }
}

// Whatever the size, one line: never wider than the terminal, and the way
// out named wherever there is room for it.
TEST(SizeMessage, AlwaysFitsOneLine) {
    for (int columns = 1; columns <= 200; ++columns) {
        for (int rows : {1, 23, 24, 25, 100}) {
            if (columns >= 80 && rows >= 24) continue;
            const std::string m = SizeMessage(columns, rows);
            EXPECT_LE(static_cast<int>(m.size()), columns) << columns << "x" << rows;
            EXPECT_FALSE(m.empty());
            // The shortest form naming Ctrl+C, "Need 80x24, Ctrl+C quits", is 24 characters long.
            if (columns >= 24) {
                EXPECT_NE(m.find("Ctrl+C"), std::string::npos) << m;
            }
        }
    }
}

}  // namespace
}  // namespace tabulon
