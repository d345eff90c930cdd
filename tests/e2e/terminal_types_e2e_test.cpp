// The real binary on terminals unlike an xterm: the Linux console and vt100,
// which have no alternate screen, and ansi, which wraps as soon as its last
// cell is written.

#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_terminal.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

// The ANSI colour numbers of the PC colours used below.
namespace ansi {
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kBlue = 4;
constexpr int kCyan = 6;
}  // namespace ansi

PtyTerminal::Options On(const TempDir& dir, const char* term) {
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.term = term;
    return o;
}

// The main menu is up, to its last cell, whatever the terminal's colours.
bool WaitForMenuText(PtyTerminal& t) {
    return t.WaitFor(
        [&] { return t.Text(10, 64, 11) == "FIND RECORD" && t.Text(25, 80, 1) == "▒"; });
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
// prompt comes on a cleared bottom row, in the terminal's own colours.
TEST(TerminalTypesE2E, WithoutAnAlternateScreenQuitLeavesTheBottomRowClear) {
    for (const char* name : {"linux", "vt100"}) {
        TempDir dir;
        PtyTerminal t(On(dir, name));
        ASSERT_TRUE(WaitForMenuText(t)) << name << "\n" << t.Dump();
        ASSERT_FALSE(t.altScreen()) << name;
        ASSERT_TRUE(Quit(t)) << name << "\n" << t.Dump();
        const std::string plain = Attributes(TermCell{});
        for (int col = 1; col <= 80; ++col) {
            const TermCell c = t.CellAt(25, col);
            ASSERT_EQ(c.ch, U' ') << name << " column " << col << "\n" << t.Row(25);
            ASSERT_EQ(Attributes(c), plain) << name << " column " << col;
        }
        EXPECT_EQ(Attributes(t.pen()), plain) << name;
        EXPECT_EQ(t.cursorRow(), 25) << name;
        EXPECT_EQ(t.cursorCol(), 1) << name;
    }
}

// ansi wraps, and at the bottom row scrolls, as soon as its last cell is
// written: that cell is drawn without the cursor passing it, and nothing
// of the picture moves.
TEST(TerminalTypesE2E, LastCellOfATerminalThatWrapsAtOnce) {
    TempDir dir;
    PtyTerminal t(On(dir, "ansi"));
    ASSERT_TRUE(WaitForMenuText(t)) << t.Dump();
    for (int col : {1, 79, 80}) {
        const TermCell c = t.CellAt(25, col);
        EXPECT_EQ(c.ch, U'▒') << col;
        EXPECT_EQ(c.fg, ansi::kGreen) << col;
        EXPECT_EQ(c.bg, ansi::kBlue) << col;
    }
    EXPECT_EQ(t.Text(1, 1, 3), "▒▒▒");
    EXPECT_EQ(t.Text(6, 18, 22), "╔════════════════════╗");

    t.Send(keys::kDown);
    t.Send(keys::kDown);
    t.Send(keys::kEnter);  // BROWSE/EDIT: its frame's corner is the last cell
    ASSERT_TRUE(t.WaitFor([&] { return t.Text(25, 80, 1) == "╝"; })) << t.Dump();
    EXPECT_EQ(t.Text(25, 78, 3), "══╝");
    EXPECT_EQ(t.CellAt(25, 80).fg, ansi::kRed);
    EXPECT_EQ(t.CellAt(25, 80).bg, ansi::kCyan);
    EXPECT_EQ(t.Text(1, 1, 3), "╔══");
    EXPECT_EQ(t.Text(1, 78, 3), "══╗");
}

}  // namespace
}  // namespace tabulon::test
