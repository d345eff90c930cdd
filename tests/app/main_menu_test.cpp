// The main screen, the menu's key table and its dispatch, driven through the
// whole program on the headless console.

#include <gtest/gtest.h>

#include "app/main_screen.hpp"
#include "base/version.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

// The row (10..17) whose label shows the highlight (6 on 11, seen as brown on cyan).
int HighlightedRow(const Screen& s) {
    // Zero stands for no highlight, which is what the HELP test expects once the operation has
    // started.
    int found = 0;
    for (int row = 10; row <= 17; ++row) {
        const Cell& c = s.at(row, 61);
        if (c.fg() == 6 && c.bg() == 3) {
            // Fails the running test but goes on, so that a highlight left behind on an old row is
            // reported even though the last match is returned.
            EXPECT_EQ(found, 0) << "two rows highlighted";
            found = row;
        }
    }
    return found;
}

// The highlight after the keys, seen when the program waits for the next one.
int HighlightAfter(const std::string& keys) {
    Scenario s;
    s.Type(keys);
    // Guards the table of keys: a sequence that left the program would return a status, and its
    // last frame would not be a waiting menu.
    EXPECT_EQ(s.Run(), std::nullopt);
    return HighlightedRow(s.backend.frames().back());
}

TEST(MainScreen, PaintsBackgroundNamePlateProductBoxAndMenu) {
    Scenario s;
    s.Run();
    const Screen& sc = s.backend.frames().back();
    // The top row, one between and the bottom row stand for the whole background, which is shade
    // 177 in colour 2 on 1.
    for (int row : {1, 5, 25}) {
        EXPECT_EQ(sc.at(row, 1).ch, 177);
        EXPECT_EQ(sc.at(row, 80).ch, 177);
        EXPECT_EQ(sc.at(row, 80).fg(), 2);
        EXPECT_EQ(sc.at(row, 80).bg(), 1);
    }
    EXPECT_EQ(Plain(sc.Text(6, 18, 22)), "+====================+");
    EXPECT_EQ(Plain(sc.Text(7, 18, 22)), "|      TABULON       |");
    EXPECT_EQ(Plain(sc.Text(8, 18, 22)), "+====================+");
    EXPECT_EQ(sc.at(7, 25).fg(), 4);  // the product label in red
    EXPECT_EQ(sc.at(7, 25).bg(), 7);
    EXPECT_EQ(sc.at(7, 18).fg(), 0);
    EXPECT_EQ(sc.at(7, 20).bg(), 7);

    EXPECT_EQ(Plain(sc.Text(11, 8, 42)), "+" + std::string(40, '=') + "+");
    EXPECT_EQ(Plain(sc.Text(12, 8, 42)), "|       Database Management System       |");
    std::string version = std::string(14, ' ') + "Version " + std::string(ProgramVersion());
    // The text before the number takes 14 + 8 = 22 cells, so padding to 40 keeps the right frame
    // in place for a version of up to 18 characters.
    version.resize(40, ' ');
    EXPECT_EQ(Plain(sc.Text(13, 8, 42)), "|" + version + "|");
    EXPECT_EQ(Plain(sc.Text(14, 8, 42)), "|" + std::string(40, ' ') + "|");
    EXPECT_EQ(Plain(sc.Text(15, 8, 42)), "|    Released under the MIT License      |");
    EXPECT_EQ(Plain(sc.Text(16, 8, 42)), "+" + std::string(40, '=') + "+");

    EXPECT_EQ(Plain(sc.Text(9, 60, 18)), "+================+");
    EXPECT_EQ(Plain(sc.Text(10, 60, 18)), "|   FIND RECORD  |");
    EXPECT_EQ(Plain(sc.Text(17, 60, 18)), "|   QUIT         |");
    EXPECT_EQ(Plain(sc.Text(18, 60, 18)), "+================+");
    // Row 11 is not selected and shows the menu's ordinary colours, 11 on 6, against 6 on 3 for
    // the highlight.
    EXPECT_EQ(sc.at(11, 61).fg(), 11);
    EXPECT_EQ(sc.at(11, 61).bg(), 6);
    EXPECT_EQ(HighlightedRow(sc), 10);
    EXPECT_FALSE(sc.cursor().visible);
}

// Every case starts on row 10. The menu has eight rows and wraps at both ends: seven steps down
// reach row 17 and the eighth returns to row 10. Home and End both go to row 17.
TEST(MainMenu, KeyTable) {
    struct Case {
        const char* keys;
        int row;
    };
    // Capital P, H, G and O act as Down, Up, Home and End, since their character codes 80, 72, 71
    // and 79 equal those keys' scan codes. Small p, code 112, matches none and leaves the
    // highlight alone.
    const Case cases[] = {
        {"<down>", 11},
        {"<down><down><up>", 11},
        {"<up>", 17},
        {"<up><down>", 10},
        {"<home>", 17},
        {"<end>", 17},
        {"<end><down>", 10},
        {"P", 11},
        {"H", 17},
        {"G", 17},
        {"O", 17},
        {"p", 10},
        {"h1<esc><f1><tab>", 10},
        {"<down><pgdn><left><right><ins>", 11},
        {"<a-y>", 10},  // scan code 21 is no menu key
        {"<unstorable><#129>", 10},
        {"<down><down><down><down><down><down><down>", 17},
        {"<down><down><down><down><down><down><down><down>", 10},
    };
    for (const auto& c : cases) EXPECT_EQ(HighlightAfter(c.keys), c.row) << c.keys;
}

TEST(MainMenu, EnterRemovesTheHighlightBeforeTheOperationStarts) {
    // HELP draws over the main screen in the colours the menu leaves set.
    Scenario s;
    // Up wraps from row 10 to 17, and a second one reaches row 16, HELP.
    s.Type("<up><up><enter>");
    s.Run();
    const Screen& help = s.backend.frames().back();
    EXPECT_EQ(HighlightedRow(help), 0);
    // The row just chosen is back in the ordinary colour. Column 61 lies outside the help page,
    // which ends at column 55, so the cell is still the menu's.
    EXPECT_EQ(help.at(16, 61).fg(), 11);
    EXPECT_EQ(help.at(3, 6).fg(), 11);
    EXPECT_EQ(help.at(3, 6).bg(), 6);
}

TEST(MainMenu, AfterAnOperationTheMenuStartsAgainOnFindRecord) {
    Scenario s;
    s.Type("<up><up><enter>x");  // HELP, then any key
    s.Run();
    EXPECT_EQ(HighlightedRow(s.backend.frames().back()), 10);
    // The help page covered these cells, so the product label can be here only if the main screen
    // was painted again.
    EXPECT_EQ(s.Row(7, 21, 18), "    TABULON       ");
}

// A help row as drawn: the frame, two blanks, the text padded to column 54.
std::string HelpRow(std::string text) {
    // With the left frame, two blanks and the right frame this makes 1 + 2 + 46 + 1 = 50 cells,
    // the width of the page. A longer text would be cut to 46.
    text.resize(46, ' ');
    return "|  " + text + "|";
}

TEST(Help, PageDrawnOverTheMainScreen) {
    Scenario s;
    s.Type("<up><up><enter>");
    s.Run();
    const Screen& sc = s.backend.frames().back();
    EXPECT_EQ(Plain(sc.Text(3, 6, 50)), "+" + std::string(48, '=') + "+");
    EXPECT_EQ(Plain(sc.Text(4, 6, 50)), HelpRow("FIND    Any record can be found by entering"));
    EXPECT_EQ(Plain(sc.Text(5, 6, 50)), "|          search string. FIND option will search|");
    EXPECT_EQ(Plain(sc.Text(12, 6, 50)), HelpRow("        second field. EDIT option allows "));
    EXPECT_EQ(Plain(sc.Text(19, 6, 50)), HelpRow("QUIT    Ends execution of the program."));
    EXPECT_EQ(Plain(sc.Text(20, 6, 50)), "|" + std::string(48, ' ') + "|");
    EXPECT_EQ(Plain(sc.Text(21, 6, 50)), "|" + std::string(48, ' ') + "|");
    EXPECT_EQ(Plain(sc.Text(22, 6, 50)), "|          PRESS ANY KEY TO EXIT HELP            |");
    EXPECT_EQ(Plain(sc.Text(23, 6, 50)), "+" + std::string(48, '=') + "+");
    // The page is 21 rows by 50 columns. ASSERT stops at the first wrong cell, where EXPECT could
    // report up to 1050 of them.
    for (int row = 3; row <= 23; ++row)
        for (int col = 6; col <= 55; ++col) {
            ASSERT_EQ(sc.at(row, col).fg(), 11) << row << "," << col;
            ASSERT_EQ(sc.at(row, col).bg(), 6) << row << "," << col;
        }
    // Outside the box: the background and the menu frame stay.
    EXPECT_EQ(sc.at(2, 6).ch, 177);
    // Row 24 is the first below the page, and column 56 the first to its right.
    EXPECT_EQ(sc.at(24, 30).ch, 177);
    EXPECT_EQ(sc.at(10, 56).ch, 177);
    EXPECT_EQ(Plain(sc.Text(10, 60, 18)), "|   FIND RECORD  |");
    EXPECT_FALSE(sc.cursor().visible);
}

// Some of these keys would act on the menu if passed on: Down would move the highlight to row 11,
// and Enter would start FIND RECORD.
TEST(Help, AnyKeyClosesItAndDoesNotReachTheMenu) {
    for (const char* key : {"<esc>", "<enter>", "<down>", "<f1>", "q"}) {
        Scenario s;
        s.Type("<up><up><enter>").Type(key);
        s.Run();
        EXPECT_EQ(HighlightedRow(s.backend.frames().back()), 10) << key;
        // Row 10 alone proves little, as the menu stays visible beside the page; the label shows
        // that the page is gone.
        EXPECT_EQ(s.Row(7, 21, 7), "    TAB") << key;
    }
}

}  // namespace
}  // namespace tabulon::test
