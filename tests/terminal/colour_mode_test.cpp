/*
 * Checks the two steps between a terminal and its colours: which mode is chosen from terminfo and
 * the environment, and which escape sequence moves from one pen to the next in the extended modes.
 * The first is a table of environments with the mode expected of each; the second compares exact
 * bytes.
 */
#include "terminal/colour_mode.hpp"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// Fields of env that a case does not name keep their defaults, so each case shows just the values
// that matter to it.
struct Case {
    const char* what;
    ColourEnvironment env;
    ColourMode mode;
};

TEST(ColourMode, ChosenFromTerminfoAndTheEnvironment) {
    using enum ColourMode;
    // The cases fix what outranks what. COLORTERM counts as "truecolor" or "24bit", while "yes"
    // changes nothing; it lifts tmux-256color to Direct but leaves screen-256color at 256. A
    // setting of 16 beats truecolor on a 256-colour entry, yet gives Bold8 where terminfo has 8.
    const Case cases[] = {
        {"256 by terminfo", {.term = "xterm-256color", .terminfoColours = 256}, Palette256},
        {"8 by terminfo, nothing else known", {.term = "xterm", .terminfoColours = 8}, Bold8},
        {"16 by terminfo", {.term = "rxvt", .terminfoColours = 16}, Bright16},
        {"no colours", {.term = "vt100", .terminfoColours = 0}, Mono},
        {"COLORTERM truecolor",
         {.term = "xterm-256color", .terminfoColours = 256, .colorTerm = "truecolor"},
         Direct},
        {"COLORTERM 24bit on an 8-colour entry",
         {.term = "xterm", .terminfoColours = 8, .colorTerm = "24bit"},
         Direct},
        {"another COLORTERM", {.term = "xterm", .terminfoColours = 8, .colorTerm = "yes"}, Bold8},
        {"xterm that says its version",
         {.term = "xterm", .terminfoColours = 8, .xtermVersion = "XTerm(379)"},
         Palette256},
        {"VTE", {.term = "xterm", .terminfoColours = 8, .vteVersion = "7006"}, Palette256},
        {"Konsole",
         {.term = "xterm", .terminfoColours = 16, .konsoleVersion = "220401"},
         Palette256},
        {"a version on a terminal without colours",
         {.term = "vt100", .terminfoColours = 0, .xtermVersion = "XTerm(379)"},
         Mono},
        {"the Linux console keeps its own",
         {.term = "linux", .terminfoColours = 8, .colorTerm = "truecolor", .vteVersion = "1"},
         Bold8},
        {"a multiplexer called screen keeps its own",
         {.term = "screen", .terminfoColours = 8, .colorTerm = "truecolor", .xtermVersion = "1"},
         Bold8},
        {"screen-256color stays 256",
         {.term = "screen-256color", .terminfoColours = 256, .colorTerm = "truecolor"},
         Palette256},
        {"tmux passes 24-bit colour on",
         {.term = "tmux-256color", .terminfoColours = 256, .colorTerm = "truecolor"},
         Direct},
        {"setting 16 on a 256-colour entry",
         {.term = "xterm-256color",
          .terminfoColours = 256,
          .colorTerm = "truecolor",
          .setting = "16"},
         Bright16},
        {"setting 16 where terminfo has 8",
         {.term = "xterm", .terminfoColours = 8, .setting = "16"},
         Bold8},
        {"setting 256", {.term = "linux", .terminfoColours = 8, .setting = "256"}, Palette256},
        {"setting 24bit",
         {.term = "xterm-256color", .terminfoColours = 256, .setting = "24bit"},
         Direct},
        {"an unknown setting is ignored",
         {.term = "xterm-256color", .terminfoColours = 256, .setting = "lots"},
         Palette256},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseColourMode(c.env), c.mode) << c.what;
}

TEST(ColourMode, ExtendedSgrSendsOnlyWhatChanges) {
    // With no pen before it, the sequence starts with the reset 0 and names both colours. In
    // Direct mode colour 6 is sent as 170,85,0 and colour 3 as 0,170,170.
    const Pen brownOnCyan{6, 3, false};
    EXPECT_EQ(ExtendedSgr(ColourMode::Palette256, std::nullopt, brownOnCyan),
              "\x1b[0;38;5;130;48;5;37m");
    EXPECT_EQ(ExtendedSgr(ColourMode::Direct, std::nullopt, brownOnCyan),
              "\x1b[0;38;2;170;85;0;48;2;0;170;170m");
    // The background stays 0, so only the foreground is sent.
    EXPECT_EQ(ExtendedSgr(ColourMode::Direct, Pen{0, 0, false}, Pen{15, 0, false}),
              "\x1b[38;2;255;255;255m");
    EXPECT_EQ(ExtendedSgr(ColourMode::Palette256, Pen{7, 1, false}, Pen{7, 1, true}), "\x1b[5m");
    // Blinking ends with its own code, 25, and not with a reset, which would lose the foreground
    // that is kept. Only the background is then set anew.
    EXPECT_EQ(ExtendedSgr(ColourMode::Palette256, Pen{7, 1, true}, Pen{7, 4, false}),
              "\x1b[25;48;5;124m");
    EXPECT_EQ(ExtendedSgr(ColourMode::Palette256, brownOnCyan, brownOnCyan), "");
}

}  // namespace
}  // namespace tabulon
