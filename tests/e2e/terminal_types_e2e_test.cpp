// The real binary on terminals unlike an xterm: the Linux console and vt100,
// which have no alternate screen, vt100 without colours, and ansi, which
// wraps as soon as its last cell is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "e2e/pty_terminal.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// The ANSI colour numbers of the PC colours used below.
namespace ansi {
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kBlue = 4;
constexpr int kCyan = 6;
}  // namespace ansi

PtyTerminal::Options On(const TempDir& dir, const char* term, int rows = 25) {
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.term = term;
    o.rows = rows;
    return o;
}

// The main menu is up, to its last cell, whatever the terminal's colours
// (row 24 on a terminal of 24 rows).
bool WaitForMenuText(PtyTerminal& t) {
    const int last = std::min(t.rows(), 25);
    return t.WaitFor(
        [&] { return t.Text(10, 64, 11) == "FIND RECORD" && t.Text(last, 80, 1) == "▒"; });
}

bool Quit(PtyTerminal& t) {
    t.Send(keys::kUp);  // from FIND RECORD round to QUIT
    t.Send(keys::kEnter);
    if (!t.WaitFor([&] { return t.Contains("OK to Exit?"); })) return false;
    t.Send(keys::kEnter);
    return t.WaitForExit() == 0;
}

std::string Attributes(const TermCell& c) {
    return std::string(c.bold ? "bold " : "") + (c.reverse ? "reverse " : "") +
           (c.blink ? "blink " : "") + "fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg);
}

// Where the picture stays on the screen after the program, the shell's
// prompt comes on a cleared bottom row, in the terminal's own colours: row
// 25, or row 24 of a terminal of 24 rows.
TEST(TerminalTypesE2E, WithoutAnAlternateScreenQuitLeavesTheBottomRowClear) {
    for (const char* name : {"linux", "vt100"}) {
        for (int rows : {25, 24}) {
            const std::string what = std::string(name) + " " + std::to_string(rows) + " rows";
            TempDir dir;
            PtyTerminal t(On(dir, name, rows));
            ASSERT_TRUE(WaitForMenuText(t)) << what << "\n" << t.Dump();
            ASSERT_FALSE(t.altScreen()) << what;
            ASSERT_TRUE(Quit(t)) << what << "\n" << t.Dump();
            const std::string plain = Attributes(TermCell{});
            for (int col = 1; col <= 80; ++col) {
                const TermCell c = t.CellAt(rows, col);
                ASSERT_EQ(c.ch, U' ') << what << " column " << col << "\n" << t.Row(rows);
                ASSERT_EQ(Attributes(c), plain) << what << " column " << col;
            }
            EXPECT_EQ(Attributes(t.pen()), plain) << what;
            EXPECT_EQ(t.cursorRow(), rows) << what;
            EXPECT_EQ(t.cursorCol(), 1) << what;
        }
    }
}

// On ansi with `rows` rows: the menu's last row shaded to its last cell and
// the picture unmoved; then BROWSE/EDIT is opened.
void ExpectTheMenuWholeThenOpenBrowse(PtyTerminal& t, int rows) {
    ASSERT_TRUE(WaitForMenuText(t)) << t.Dump();
    for (int col : {1, 79, 80}) {
        const TermCell c = t.CellAt(rows, col);
        EXPECT_EQ(c.ch, U'▒') << col;
        EXPECT_EQ(c.fg, ansi::kGreen) << col;
        EXPECT_EQ(c.bg, ansi::kBlue) << col;
    }
    EXPECT_EQ(t.Text(1, 1, 3), "▒▒▒");
    EXPECT_EQ(t.Text(6, 18, 22), "╔════════════════════╗");

    t.Send(keys::kDown);
    t.Send(keys::kDown);
    t.Send(keys::kEnter);
}

// ansi wraps, and at the bottom row scrolls, as soon as its last cell is
// written: that cell is drawn without the cursor passing it, and nothing
// of the picture moves.
TEST(TerminalTypesE2E, LastCellOfATerminalThatWrapsAtOnce) {
    TempDir dir;
    PtyTerminal t(On(dir, "ansi"));
    ExpectTheMenuWholeThenOpenBrowse(t, 25);
    if (testing::Test::HasFatalFailure()) return;
    // BROWSE/EDIT: its frame's corner is the last cell.
    ASSERT_TRUE(t.WaitFor([&] { return t.Text(25, 80, 1) == "╝"; })) << t.Dump();
    EXPECT_EQ(t.Text(25, 78, 3), "══╝");
    EXPECT_EQ(t.CellAt(25, 80).fg, ansi::kRed);
    EXPECT_EQ(t.CellAt(25, 80).bg, ansi::kCyan);
    EXPECT_EQ(t.Text(1, 1, 3), "╔══");
    EXPECT_EQ(t.Text(1, 78, 3), "══╗");
}

// With 24 rows, row 24 is the terminal's last: its last cell is drawn in the
// same way, and row 1 stays at the top.
TEST(TerminalTypesE2E, LastCellOfATerminalThatWrapsAtOnceAt24Rows) {
    TempDir dir;
    PtyTerminal t(On(dir, "ansi", 24));
    ExpectTheMenuWholeThenOpenBrowse(t, 24);
    if (testing::Test::HasFatalFailure()) return;
    // BROWSE/EDIT: the side of its frame is the last cell.
    ASSERT_TRUE(t.WaitFor([&] { return t.Text(1, 1, 3) == "╔══" && t.Text(24, 80, 1) == "║"; }))
        << t.Dump();
    t.Settle(std::chrono::milliseconds(150));
    EXPECT_EQ(t.Text(24, 1, 1), "║");
    EXPECT_EQ(t.CellAt(24, 80).fg, ansi::kRed);
    EXPECT_EQ(t.CellAt(24, 80).bg, ansi::kCyan);
    EXPECT_EQ(t.Text(23, 26, 22), "<ESC> BACK TO THE MENU");
    EXPECT_EQ(t.Text(1, 78, 3), "══╗");
}

// Without colours, what the screens set apart by colour stays apart: the
// highlight from the list and the menu, the fields from the form, the
// focused button from its box.
TEST(TerminalTypesE2E, WithoutColoursTheHighlightsAndFieldsStayVisible) {
    TempDir dir;
    dir.Write("zapis.dat", Card({"Anna", "Smith"}) + Card({"Bob", "Jones"}));
    dir.Write("data.idx", " 2 \r\n");
    dir.Write("setdata.dat", Titles({"First", "Last"}));
    PtyTerminal t(On(dir, "vt100"));
    ASSERT_TRUE(WaitForMenuText(t)) << t.Dump();
    auto differ = [&](int r1, int c1, int r2, int c2) {
        const std::string a = Attributes(t.CellAt(r1, c1));
        const std::string b = Attributes(t.CellAt(r2, c2));
        return a != b ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure() << "both " << a << "\n"
                                                      << t.Dump();
    };
    EXPECT_TRUE(differ(10, 64, 11, 64));  // the menu's highlight and the next item
    EXPECT_TRUE(differ(11, 64, 5, 64));   // the menu and the shading round it

    t.Send(keys::kDown);
    t.Send(keys::kDown);
    t.Send(keys::kEnter);  // BROWSE/EDIT
    ASSERT_TRUE(t.WaitForText(8, 33, "Jones")) << t.Dump();
    EXPECT_TRUE(differ(7, 33, 8, 33));  // the highlighted name and the next one
    t.Send(keys::kEsc);
    ASSERT_TRUE(WaitForMenuText(t)) << t.Dump();

    t.Send(keys::kDown);
    t.Send(keys::kEnter);  // ADD RECORD
    ASSERT_TRUE(t.WaitForText(7, 6, "Last")) << t.Dump();
    EXPECT_TRUE(differ(6, 20, 6, 6));   // a field and its title
    EXPECT_TRUE(differ(6, 20, 6, 19));  // a field and the form beside it
    t.Send(keys::kCtrlF10);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("NEXT RECORD ?"); })) << t.Dump();
    auto find = [&](std::string_view text) {
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                if (t.Text(row, col, static_cast<int>(text.size())) == text)
                    return std::pair{row, col};
        return std::pair{0, 0};
    };
    const auto [row, focused] = find("[ Yes ]");
    const auto [otherRow, other] = find("[ No ]");
    ASSERT_GT(row, 0) << t.Dump();
    ASSERT_EQ(otherRow, row) << t.Dump();
    EXPECT_TRUE(differ(row, focused, row, other));            // the focused button and the other
    EXPECT_TRUE(differ(row, focused + 2, row, focused + 3));  // its access letter and its label
    EXPECT_TRUE(differ(row, other + 2, row, other + 3));      // the other's
}

}  // namespace
}  // namespace tabulon::test
