/*
 * The tests pin down how text moves across an 80 by 25 screen whose last row does not scroll. Most
 * start from Lettered, which gives each row its own letter, so that a scroll shows as "B" in row
 * 1. A full row leaves the cursor in column 81, and the wrap waits for the next character; several
 * cases depend on that. The last tests go through Console, which checks arguments, takes keys from
 * the backend's script and passes text on to the same Screen.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include "base/run_error.hpp"
#include "base/signed_number.hpp"
#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "support/raised_code.hpp"

namespace tabulon {
namespace {

std::string Repeat(char c, int n) {
    return std::string(n, c);
}

// Fills rows 1..25 with a letter per row so scrolling is visible.
Screen Lettered() {
    Screen s;
    for (int r = 1; r <= kRows; ++r) {
        // Writing 80 characters leaves the cursor in column 81 without wrapping. Moving it before
        // each row keeps that wrap from ever happening, so rows 24 and 25 are filled without a
        // scroll.
        s.MoveCursor(r, 1);
        s.Write(Repeat(static_cast<char>('A' + r - 1), kColumns));
    }
    return s;
}

TEST(Screen, EightyCharactersOnRow25FillItWithoutScrolling) {
    Screen s = Lettered();
    s.MoveCursor(25, 1);
    s.Write(Repeat('z', 80));
    EXPECT_EQ(s.RowText(25), Repeat('z', 80));
    EXPECT_EQ(s.RowText(1), Repeat('A', 80));
    EXPECT_EQ(s.cursor().row, 25);
    // 81 is no cell of the screen: it records that the row is full and the next character has to
    // wrap.
    EXPECT_EQ(s.cursor().column, 81);
}

TEST(Screen, LineEndOnRow24ScrollsTextAreaAndBlanksRow24InCurrentColours) {
    Screen s = Lettered();
    // Set after the rows were filled, so a background of 7 in row 24 can only come from the
    // blanking done by the scroll.
    s.SetColours(0, 7);
    s.MoveCursor(24, 5);
    s.LineEnd();
    EXPECT_EQ(s.RowText(1), Repeat('B', 80));
    // Row 23 now holds what was in row 24, and X is the 24th letter.
    EXPECT_EQ(s.RowText(23), Repeat('X', 80));
    EXPECT_EQ(s.RowText(24), Repeat(' ', 80));
    EXPECT_EQ(s.at(24, 1).bg(), 7);
    EXPECT_EQ(s.RowText(25), Repeat('Y', 80));
    // Only the position changed; 6 and 7 are the cursor shape of a new screen, which a line end
    // leaves alone.
    EXPECT_EQ(s.cursor(), (Cursor{24, 1, true, 6, 7}));
}

TEST(Screen, LineEndOnRow25MovesToRow24AndScrollsButRow25Stays) {
    Screen s = Lettered();
    s.MoveCursor(25, 40);
    s.LineEnd();
    EXPECT_EQ(s.cursor().row, 24);
    EXPECT_EQ(s.cursor().column, 1);
    EXPECT_EQ(s.RowText(1), Repeat('B', 80));
    EXPECT_EQ(s.RowText(24), Repeat(' ', 80));
    EXPECT_EQ(s.RowText(25), Repeat('Y', 80));
}

TEST(Screen, CharacterAfterAFullRowWrapsFirst) {
    struct Case {
        int row;
        int expectRow;
        char expectRowOneStart;  // what row 1 starts with afterwards
    };
    // From row 5 the text goes on in row 6 and nothing scrolls, so row 1 keeps "A". From 24 and
    // from 25 it goes on in row 24 after one scroll, which puts "B" in row 1.
    for (auto [row, expectRow, rowOne] : {Case{5, 6, 'A'}, Case{24, 24, 'B'}, Case{25, 24, 'B'}}) {
        Screen s = Lettered();
        s.MoveCursor(row, 1);
        s.Write(Repeat('q', 80));
        EXPECT_EQ(s.cursor().column, 81);
        s.Write("!");
        EXPECT_EQ(s.cursor().row, expectRow) << "from row " << row;
        EXPECT_EQ(s.at(expectRow, 1).ch, '!');
        // The "!" went into column 1 after the wrap, not into column 81.
        EXPECT_EQ(s.cursor().column, 2);
        EXPECT_EQ(s.at(1, 1).ch, rowOne);
    }
}

TEST(Screen, ClearTextAreaLeavesRow25) {
    Screen s = Lettered();
    s.SetColours(0, 7);
    s.ClearTextArea();
    for (int r = 1; r <= 24; ++r) {
        EXPECT_EQ(s.RowText(r), Repeat(' ', 80));
        // The background sits in the upper half of the byte and the foreground in the lower, so 0
        // on 7 gives 0x70. Column 80 is checked to show that blanking reaches the end of the row.
        EXPECT_EQ(s.at(r, 80).attr, 0x70);
    }
    EXPECT_EQ(s.RowText(25), Repeat('Y', 80));
    // Row 25 still has the colours it was filled with, 7 on 0, because the clearing must not touch
    // its attributes either.
    EXPECT_EQ(s.at(25, 1).attr, 0x07);
    EXPECT_EQ(s.cursor().row, 1);
    EXPECT_EQ(s.cursor().column, 1);
}

TEST(Screen, ColourPairRules) {
    struct Case {
        int fg, bg;
        int cellFg, cellBg;
        bool blink;
    };
    // A foreground of 16 or more blinks and shows the colour less 16: 17 becomes a blinking 1, and
    // 31 a blinking 15. The background keeps its value modulo 8, so 11 shows as 3, 15 as 7 and 8
    // as 0.
    for (auto c : {Case{6, 11, 6, 3, false}, Case{17, 1, 1, 1, true}, Case{31, 15, 15, 7, true},
                   Case{11, 6, 11, 6, false}, Case{0, 8, 0, 0, false}}) {
        Screen s;
        s.SetColours(c.fg, c.bg);
        s.Write("x");
        EXPECT_EQ(s.at(1, 1).fg(), c.cellFg) << c.fg << " on " << c.bg;
        EXPECT_EQ(s.at(1, 1).bg(), c.cellBg) << c.fg << " on " << c.bg;
        EXPECT_EQ(s.at(1, 1).blink(), c.blink) << c.fg << " on " << c.bg;
    }
}

TEST(Screen, TabTo) {
    Screen s;
    s.MoveCursor(3, 30);
    // Column 30 is already past 26, so the tab moves to row 4 and writes 25 blanks in front of its
    // target.
    s.TabTo(26);
    EXPECT_EQ(s.cursor().row, 4);
    EXPECT_EQ(s.cursor().column, 26);
    EXPECT_EQ(s.Text(4, 1, 25), Repeat(' ', 25));

    s.Write("abc");
    s.MoveCursor(4, 26);
    // The cursor is on the target already: no line end and no blanks, or "abc" would be damaged.
    s.TabTo(26);
    EXPECT_EQ(s.cursor().column, 26);
    EXPECT_EQ(s.Text(4, 26, 3), "abc");

    // After a full row (column 81) the tab ends the line first.
    s.MoveCursor(7, 1);
    s.Write(Repeat('-', 80));
    s.TabTo(6);
    EXPECT_EQ(s.cursor().row, 8);
    EXPECT_EQ(s.cursor().column, 6);
}

TEST(SignedNumber, Forms) {
    // The front character is a blank or a minus, so 0 counts as not negative; one blank follows in
    // each case.
    EXPECT_EQ(SignedNumber(0), " 0 ");
    EXPECT_EQ(SignedNumber(7), " 7 ");
    EXPECT_EQ(SignedNumber(-5), "-5 ");
    EXPECT_EQ(SignedNumber(-12), "-12 ");
    EXPECT_EQ(SignedNumber(32767), " 32767 ");
    EXPECT_EQ(SignedNumber(-32768), "-32768 ");
    EXPECT_EQ(SignedNumber(-2147483648L), "-2147483648 ");
}

TEST(Console, ArgumentsOutOfRangeRaiseIllegalFunctionCall) {
    HeadlessBackend backend;
    Console c(backend);
    // Gives the code raised by a call, or 0 when it went through, so refusals and accepted values
    // are checked in the same way.
    auto code = [](auto f) { return test::RaisedCode(f); };
    EXPECT_EQ(code([&] { c.SetCursor(0, 1); }), 5);
    EXPECT_EQ(code([&] { c.SetCursor(26, 1); }), 5);
    // Column 81 is refused as an argument, although the cursor can come to rest there after a full
    // row.
    EXPECT_EQ(code([&] { c.SetCursor(1, 81); }), 5);
    EXPECT_EQ(code([&] { c.SetCursor(1, 1, CursorVisibility::Shown, 32, 7); }), 5);
    EXPECT_EQ(code([&] { c.SetColours(32, 0); }), 5);
    EXPECT_EQ(code([&] { c.SetColours(7, 16); }), 5);
    EXPECT_EQ(code([&] { c.SetCursor(25, 80, CursorVisibility::Shown, 31, 0); }), 0);
    EXPECT_EQ(code([&] { c.SetColours(31, 15); }), 0);
}

TEST(Console, PollAndWaitShareOneQueue) {
    HeadlessBackend backend("<up>H<down>");
    Console c(backend);
    EXPECT_EQ(c.PollKey(), Keystroke::Extended(72));
    EXPECT_EQ(c.PollKey(), Keystroke::Char('H'));
    // The rest of the extended key is dropped with it, which is why the queue is empty on the next
    // line.
    EXPECT_EQ(c.WaitKey(), 0);  // an extended key gives only its first character
    EXPECT_TRUE(c.PollKey().empty());
    // With no keys left a real wait would block for good; the scripted backend throws instead, so
    // the test ends.
    EXPECT_THROW(c.WaitKey(), ScriptEnded);
}

TEST(Console, WriteTextWithLineEndAndNumbers) {
    HeadlessBackend backend;
    Console c(backend);
    c.SetCursor(2, 78);
    // "-12 " has four characters and only three columns remain from 78 on.
    c.WriteNumber(-12);
    c.EndLine();
    EXPECT_EQ(c.screen().Text(2, 78, 3), "-12");
    // The trailing blank wrapped to row 3, then the line end moved to row 4.
    EXPECT_EQ(c.screen().at(3, 1).ch, ' ');
    EXPECT_EQ(c.screen().cursor().row, 4);
    EXPECT_EQ(c.screen().cursor().column, 1);
}

}  // namespace
}  // namespace tabulon
