// The colour sequences the real binary sends for the main menu's box (light
// cyan on brown), by what the environment says about the terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

constexpr const char* k256 = "\x1b[38;5;87;48;5;130m";
constexpr const char* kDirect = "\x1b[38;2;85;255;255;48;2;170;85;0m";
constexpr const char* kBold8 = "\x1b[1m\x1b[36m\x1b[43m";  // bold cyan on yellow (ANSI 3)
constexpr const char* kBright16 = "\x1b[96m\x1b[43m";      // bright cyan on ANSI 3

struct Case {
    const char* term;
    std::vector<std::string> env;
    const char* box;  // the sequence that sets the box's colours
};

TEST(ColoursE2E, MenuBoxColoursByEnvironment) {
    const Case cases[] = {
        {"xterm-256color", {}, k256},
        {"xterm", {}, kBold8},
        {"xterm", {"XTERM_VERSION=XTerm(379)"}, k256},
        {"xterm", {"VTE_VERSION=7006"}, k256},
        {"xterm", {"KONSOLE_VERSION=220401"}, k256},
        {"xterm-256color", {"COLORTERM=truecolor"}, kDirect},
        {"xterm", {"COLORTERM=24bit"}, kDirect},
        {"linux", {"COLORTERM=truecolor", "VTE_VERSION=7006"}, kBold8},
        {"xterm-256color", {"COLORTERM=truecolor", "TABULON_COLOURS=256"}, k256},
        {"xterm-256color", {"TABULON_COLOURS=16"}, kBright16},
        {"xterm", {"TABULON_COLOURS=256"}, k256},
        {"xterm-256color", {"TABULON_COLOURS=24bit"}, kDirect},
    };
    for (const Case& c : cases) {
        TempDir dir;
        PtyTerminal::Options o;
        o.dir = dir.path();
        o.term = c.term;
        o.env = c.env;
        PtyTerminal t(o);
        const std::string what = std::string(c.term) + (c.env.empty() ? "" : " " + c.env[0]);
        ASSERT_TRUE(t.WaitFor([&] {
            return t.Text(10, 64, 11) == "FIND RECORD" && t.Text(25, 80, 1) == "▒";
        })) << what;
        const std::string& out = t.output();
        EXPECT_NE(out.find(c.box), std::string::npos) << what;
        EXPECT_EQ(out.find("38;2;") != std::string::npos, c.box == kDirect) << what;
        EXPECT_EQ(out.find("38;5;") != std::string::npos, c.box == k256) << what;

        const TermCell box = t.CellAt(9, 60);
        if (c.box == kDirect) {
            EXPECT_EQ(box.fgRgb, 0x55FFFF) << what;
            EXPECT_EQ(box.bgRgb, 0xAA5500) << what;  // brown, exactly
        } else if (c.box == k256) {
            EXPECT_EQ(box.fg, xterm::kLightCyan) << what;
            EXPECT_EQ(box.bg, xterm::kBrown) << what;
        } else {
            EXPECT_EQ(box.bg, 3) << what;
            EXPECT_EQ(box.bold, c.box == kBold8) << what;
        }
    }
}

// The highlight moves in the new mode as in the others: the bar is brown on cyan.
TEST(ColoursE2E, HighlightMovesIn24BitColour) {
    TempDir dir;
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.env = {"COLORTERM=truecolor"};
    PtyTerminal t(o);
    auto highlighted = [&](int row) {
        const TermCell c = t.CellAt(row, 64);
        return c.fgRgb == 0xAA5500 && c.bgRgb == 0x00AAAA;
    };
    ASSERT_TRUE(t.WaitFor([&] { return highlighted(10) && t.Text(25, 80, 1) == "▒"; })) << t.Dump();
    t.Send(keys::kDown);
    ASSERT_TRUE(t.WaitFor([&] { return highlighted(11) && !highlighted(10); })) << t.Dump();
    EXPECT_EQ(t.CellAt(10, 64).fgRgb, 0x55FFFF);
}

}  // namespace
}  // namespace tabulon::test
