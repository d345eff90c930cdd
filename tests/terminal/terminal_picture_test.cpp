#include "terminal/terminal_picture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon {
namespace {

// An xterm-like terminal's strings, as terminfo gives them.
TerminalStrings Strings() {
    TerminalStrings s;
    s.cup = "\x1b[%i%p1%d;%p2%dH";
    s.clear = "\x1b[H\x1b[2J";
    s.sgr0 = "\x1b[m";
    s.setaf = "\x1b[3%p1%dm";
    s.setab = "\x1b[4%p1%dm";
    s.bold = "\x1b[1m";
    s.blink = "\x1b[5m";
    s.rev = "\x1b[7m";
    s.smacs = "\x0e";
    s.rmacs = "\x0f";
    s.acsc = "qqxxllkkmmjjaa";
    return s;
}

Screen Filled(int fg, int bg) {
    Screen s;
    s.SetColours(fg, bg);
    for (int r = 1; r <= kRows; ++r) {
        s.MoveCursor(r, 1);
        s.Write(std::string(kColumns, ' '));
    }
    return s;
}

void WriteAt(Screen& s, int row, int col, int fg, int bg, std::string_view text) {
    s.SetColours(fg, bg);
    s.MoveCursor(row, col);
    s.Write(text);
}

TEST(PictureWriter, SendsOnlyTheChangedCellsWithOneSequencePerColourChange) {
    PictureWriter w(ColourMode::Palette256, Strings(), true);
    Screen before = Filled(11, 6);
    (void)w.Update(nullptr, before, 0, 0, 25, 80);
    Screen after = before;
    WriteAt(after, 10, 61, 6, 3, "ADD");
    WriteAt(after, 11, 61, 11, 6, "FIND");
    // Nothing after the last cell: the colours stay set until the next update.
    EXPECT_EQ(w.Update(&before, after, 0, 0, 25, 80),
              "\x1b[10;61H\x1b[38;5;130;48;5;37mADD\x1b[11;61H\x1b[38;5;87;48;5;130mFIND");
    EXPECT_EQ(w.Update(&after, after, 0, 0, 25, 80), "");
    // A short unchanged run in the current colours is written again, not jumped.
    Screen gapped = after;
    WriteAt(gapped, 11, 61, 11, 6, "F");
    WriteAt(gapped, 11, 64, 11, 6, "X");
    Screen changed = gapped;
    WriteAt(changed, 11, 61, 11, 6, "G");
    WriteAt(changed, 11, 64, 11, 6, "Y");
    EXPECT_EQ(w.Update(&gapped, changed, 0, 0, 25, 80), "\x1b[11;61HGINY");
}

TEST(PictureWriter, FullPaintClearsInBlackAndLeavesAScrollingLastCell) {
    TerminalStrings s = Strings();
    s.lastCellScrolls = true;
    PictureWriter w(ColourMode::Direct, s, true);
    Screen picture = Filled(0, 1);
    const std::string out = w.Update(nullptr, picture, 0, 0, 25, 80);
    EXPECT_EQ(
        out.rfind("\x1b[0;38;2;170;170;170;48;2;0;0;0m\x1b[H\x1b[2J\x1b[38;2;0;0;0;48;2;0;0;170m",
                  0),
        0u)
        << out;
    EXPECT_EQ(out.size() - out.rfind("\x1b[25;1H"), 7 + 79u);
    // Centred in a larger terminal, the last cell is not the terminal's.
    PictureWriter wide(ColourMode::Direct, s, true);
    const std::string centred = wide.Update(nullptr, picture, 1, 2, 27, 84);
    EXPECT_EQ(centred.size() - centred.rfind("\x1b[26;3H"), 7 + 80u);
}

// Where writing the last cell would scroll, its character is written into
// the cell before and the character of that cell inserted in front of it.
TEST(PictureWriter, ScrollingLastCellIsDrawnByInsertingBeforeIt) {
    struct Case {
        const char* what;
        std::string smir, rmir, ich1, ich;
        std::string open, close;  // what opens room for a character, and closes it again
    };
    const Case cases[] = {
        {"insert mode", "\x1b[4h", "\x1b[4l", "\x1b[@", "", "\x1b[4h", "\x1b[4l"},
        {"one blank", "", "", "\x1b[@", "\x1b[%p1%d@", "\x1b[@", ""},
        {"n blanks", "", "", "", "\x1b[%p1%d@", "\x1b[1@", ""},
        {"insert mode half given", "\x1b[4h", "", "", "\x1b[%p1%d@", "\x1b[1@", ""},
    };
    Screen before = Filled(7, 0);
    Screen after = before;
    WriteAt(after, 25, 79, 7, 0, "A");
    WriteAt(after, 25, 80, 2, 1, "B");
    for (const Case& c : cases) {
        TerminalStrings s = Strings();
        s.lastCellScrolls = true;
        s.smir = c.smir;
        s.rmir = c.rmir;
        s.ich1 = c.ich1;
        s.ich = c.ich;
        PictureWriter w(ColourMode::Palette256, s, true);
        (void)w.Update(nullptr, before, 0, 0, 25, 80);
        EXPECT_EQ(w.Update(&before, after, 0, 0, 25, 80),
                  "\x1b[25;79HA\x1b[25;79H\x1b[38;5;34;48;5;19mB\x1b[25;79H" + c.open +
                      "\x1b[38;5;248;48;5;16mA" + c.close)
            << c.what;
        // A whole picture ends the same way.
        const std::string tail = "A\x1b[25;79H\x1b[38;5;34;48;5;19mB\x1b[25;79H" + c.open +
                                 "\x1b[38;5;248;48;5;16mA" + c.close;
        PictureWriter full(ColourMode::Palette256, s, true);
        const std::string out = full.Update(nullptr, after, 0, 0, 25, 80);
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.what;
    }
}

// A terminal of 24 rows shows rows 1 to 24: row 25 is never written, and
// row 24 ends the terminal, so its last cell is the one that would scroll.
TEST(PictureWriter, OnTwentyFourRowsRow25IsLeftOut) {
    TerminalStrings s = Strings();
    s.lastCellScrolls = true;
    s.smir = "\x1b[4h";
    s.rmir = "\x1b[4l";
    Screen picture = Filled(7, 0);
    WriteAt(picture, 24, 79, 7, 0, "A");
    WriteAt(picture, 24, 80, 2, 1, "B");
    WriteAt(picture, 25, 1, 4, 3, std::string(kColumns, 'Z'));
    PictureWriter w(ColourMode::Palette256, s, true);
    const std::string out = w.Update(nullptr, picture, 0, 0, 24, 80);
    EXPECT_EQ(out.find("\x1b[25;"), std::string::npos);
    EXPECT_EQ(out.find('Z'), std::string::npos);
    const std::string tail =
        "A\x1b[24;79H\x1b[38;5;34;48;5;19mB\x1b[24;79H\x1b[4h\x1b[38;5;248;48;5;16mA\x1b[4l";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // A change on row 25 alone sends nothing.
    Screen changed = picture;
    WriteAt(changed, 25, 40, 2, 1, "Y");
    EXPECT_EQ(w.Update(&picture, changed, 0, 0, 24, 80), "");
    // Wider than the screen, the last cell drawn is not the terminal's.
    PictureWriter wide(ColourMode::Palette256, s, true);
    const std::string centred = wide.Update(nullptr, picture, 0, 10, 24, 100);
    EXPECT_EQ(centred.find("\x1b[25;"), std::string::npos);
    EXPECT_EQ(centred.find("\x1b[4h"), std::string::npos);
    EXPECT_EQ(centred.back(), 'B');
}

TEST(PictureWriter, TerminalsOwnColoursUseBoldAndResetToTurnItOff) {
    PictureWriter w(ColourMode::Bold8, Strings(), true);
    Screen before = Filled(7, 0);
    (void)w.Update(nullptr, before, 0, 0, 25, 80);
    Screen after = before;
    WriteAt(after, 1, 1, 11, 6, "A");  // light cyan on brown
    WriteAt(after, 1, 2, 6, 3, "B");   // brown on cyan
    EXPECT_EQ(w.Update(&before, after, 0, 0, 25, 80),
              "\x1b[1;1H\x1b[1m\x1b[36m\x1b[43mA\x1b[m\x1b[33m\x1b[46mB");

    PictureWriter mono(ColourMode::Mono, Strings(), true);
    (void)mono.Update(nullptr, before, 0, 0, 25, 80);
    EXPECT_EQ(mono.Update(&before, after, 0, 0, 25, 80), "\x1b[1;1H\x1b[1mA\x1b[7mB");
}

TEST(PictureWriter, WithoutUtf8LinesComeFromTheTerminalsLineDrawingSet) {
    Screen before = Filled(7, 0);
    Screen after = before;
    after.MoveCursor(1, 1);
    after.PutChar(201);  // ╔
    after.PutChar(205);  // ═
    after.PutChar(176);  // ░
    PictureWriter w(ColourMode::Palette256, Strings(), false);
    (void)w.Update(nullptr, before, 0, 0, 25, 80);
    EXPECT_EQ(w.Update(&before, after, 0, 0, 25, 80),
              "\x1b[1;1H\x0el\x0f\x0eq\x0f\x0e"
              "a\x0f");
    TerminalStrings plain = Strings();
    plain.acsc.clear();
    PictureWriter p(ColourMode::Palette256, plain, false);
    (void)p.Update(nullptr, before, 0, 0, 25, 80);
    EXPECT_EQ(p.Update(&before, after, 0, 0, 25, 80), "\x1b[1;1H+-#");
}

// An xterm's strings with its repeat and its wrap at the last column.
TerminalStrings RepeatingStrings() {
    TerminalStrings s = Strings();
    s.rep = "%p1%c\x1b[%p2%{1}%-%db";
    s.autoWrap = true;
    return s;
}

// A run of one cell in one colour is the glyph and a repetition of it, where
// that is shorter; never a glyph drawn by switching to the line-drawing set.
TEST(PictureWriter, RunsOfOneCellAreRepeatedWhereThatIsShorter) {
    const Screen before = Filled(7, 0);
    struct Case {
        const char* what;
        int col;
        std::string text;
        bool utf8;
        std::string rep;
        std::string sent;  // after the cursor move and the colours
    };
    const Case cases[] = {
        {"ten blanks", 5, std::string(10, 'x'), true, "", "x\x1b[9b"},
        {"three: written out", 5, "xxx", true, "", "xxx"},
        {"a UTF-8 glyph", 5, std::string(10, '\xB1'), true, "", "\xE2\x96\x92\x1b[9b"},
        {"ending beside the last column: its last cell on its own", 70, std::string(10, 'x'), true,
         "", "x\x1b[8bx"},
        {"line-drawing set: written out", 5, std::string(6, '\xCD'), false, "",
         "\x0eq\x0f\x0eq\x0f\x0eq\x0f\x0eq\x0f\x0eq\x0f\x0eq\x0f"},
        {"one byte outside UTF-8", 5, std::string(10, 'x'), false, "", "x\x1b[9b"},
        {"rep not led by its character, ASCII", 5, std::string(10, 'x'), true, "\x1b[%p2%d;%p1%d*",
         "\x1b[10;120*"},
        {"rep not led by its character, UTF-8 glyph", 5, std::string(4, '\xB1'), true,
         "\x1b[%p2%d;%p1%d*", "\xE2\x96\x92\xE2\x96\x92\xE2\x96\x92\xE2\x96\x92"},
    };
    for (const Case& c : cases) {
        TerminalStrings s = RepeatingStrings();
        if (!c.rep.empty()) s.rep = c.rep;
        PictureWriter w(ColourMode::Palette256, s, c.utf8);
        (void)w.Update(nullptr, before, 0, 0, 25, 80);
        Screen after = before;
        WriteAt(after, 3, c.col, 7, 0, c.text);
        EXPECT_EQ(w.Update(&before, after, 0, 0, 25, 80),
                  "\x1b[3;" + std::to_string(c.col) + "H" + c.sent)
            << c.what;
    }
}

// A full paint of a picture mostly of one cell lays that cell down first, a
// row at a time, each row one repeated glyph with no cursor move between
// rows (the terminal wraps), and then draws the rest over it. Covering the
// terminal, it needs no clear; centred in a larger one, it clears in black.
TEST(PictureWriter, FullPaintLaysTheCommonCellFirst) {
    Screen picture = Filled(2, 1);
    WriteAt(picture, 10, 30, 0, 7, "MENU");
    PictureWriter w(ColourMode::Palette256, RepeatingStrings(), true);
    std::string fill = "\x1b[1;1H\x1b[0;38;5;34;48;5;19m";
    for (int r = 0; r < 25; ++r) fill += " \x1b[79b";
    EXPECT_EQ(w.Update(nullptr, picture, 0, 0, 25, 80),
              fill + "\x1b[10;30H\x1b[38;5;16;48;5;248mMENU");

    PictureWriter wide(ColourMode::Palette256, RepeatingStrings(), true);
    const std::string centred = wide.Update(nullptr, picture, 1, 2, 27, 84);
    EXPECT_EQ(centred.rfind("\x1b[0;38;5;248;48;5;16m\x1b[H\x1b[2J", 0), 0u) << centred;
    // No wrap to lean on: every row begins with a move.
    EXPECT_NE(centred.find("\x1b[26;3H \x1b[79b"), std::string::npos) << centred;

    // Without rep the picture is drawn cell by cell, rows still joined by the wrap.
    TerminalStrings plain = RepeatingStrings();
    plain.rep.clear();
    PictureWriter p(ColourMode::Palette256, plain, true);
    const std::string out = p.Update(nullptr, picture, 0, 0, 25, 80);
    EXPECT_EQ(out.find("\x1b[2;1H"), std::string::npos);
    EXPECT_EQ(out.find("b"), std::string::npos);
    EXPECT_LT(out.size(), 2000u + 80u);  // the cells, two colour changes, one move
}

}  // namespace
}  // namespace tabulon
