/*
 * The tests type scripted keys into the line editor and compare what comes out. One half feeds a
 * bare LineEditor through Edit and looks at text, cursor, insert mode and beeps, with no screen
 * involved. The other half runs ReadLine on a Console over a HeadlessBackend, where keys are
 * queued before the call and the screen, the recorded frames and the sounds are examined after it.
 * The current screen shows the state once Enter has ended the line, while the last frame shows
 * what the user saw before that key.
 */
#include "console/read_line.hpp"

#include <gtest/gtest.h>

#include "console/headless_backend.hpp"
#include "console/line_editor.hpp"

namespace tabulon {
namespace {

// The editor's state after the last key of a script, with the beeps added up along the way.
struct Edited {
    std::string text;
    std::size_t cursor = 0;
    bool insert = false;
    int beeps = 0;
};

// Feeds the keys one by one to a fresh editor. A script that finishes the line fails the test,
// because the tables here are about a line still being edited.
Edited Edit(std::string_view script, std::size_t limit = kMaxLineLength) {
    LineEditor ed(limit);
    Edited out;
    for (const auto& key : ParseKeys(script)) {
        auto outcome = ed.HandleKey(key);
        EXPECT_NE(outcome, LineEditor::Outcome::Done) << script;
        if (outcome == LineEditor::Outcome::Beep) ++out.beeps;
    }
    out.text = ed.text();
    out.cursor = ed.cursor();
    out.insert = ed.insert();
    return out;
}

TEST(LineEditor, EditingKeys) {
    struct Case {
        const char* keys;
        const char* text;
        std::size_t cursor;
        bool insert;
        int beeps;
    };
    // Some rows traced. "abc<left><left><ins>X" takes the cursor from 3 to 1, and X is inserted
    // there, leaving it at 2. Tab goes to the next multiple of 8: from 2 it types six blanks, from
    // 8 another eight. Word moves in "one two three" go from 13 to 8, 4 and 0, and a further one
    // stays at 0. In "<home><c-f><c-e><c-b><c-k>" the cursor goes 0, 1, 3, 2, and the cut there
    // leaves "ab".
    const Case cases[] = {
        {"abc", "abc", 3, false, 0},
        {"abc<left><left>X", "aXc", 2, false, 0},
        {"abc<left><left><ins>X", "aXbc", 2, true, 0},
        {"abc<ins><ins><home>X", "Xbc", 1, false, 0},
        {"abc<ins><left>X", "abX", 3, false, 0},  // Left ends insert mode
        {"ab<right>c", "ab c", 4, false, 0},      // Right at the end types a blank
        {"ab<left><ins><right>", "ab", 2, false, 0},
        {"abc<home><end>X", "abcX", 4, false, 0},
        {"<left><home>", "", 0, false, 0},
        {"one two three<c-left>", "one two three", 8, false, 0},
        {"one two three<c-left><c-left><c-left><c-left>", "one two three", 0, false, 0},
        {"one  two<home><c-right>", "one  two", 5, false, 0},
        {"one two<home><c-right><c-right><c-right>", "one two", 7, false, 0},
        {"abc<bs>", "ab", 2, false, 0},
        {"abc<left><bs>", "ac", 1, false, 0},
        {"abc<home><bs>", "abc", 0, false, 0},
        {"abc<home><del>", "bc", 0, false, 0},
        {"abc<del>", "abc", 3, false, 0},
        {"abc<home><ins><del>", "bc", 0, true, 0},  // Del keeps insert mode
        {"abcdef<left><left><left><ins><c-end>", "abc", 3, false, 0},
        {"abc<left><ins><esc>", "", 0, false, 0},
        {"abc<esc>de", "de", 2, false, 0},
        {"ab<tab>", "ab      ", 8, false, 0},
        {"abcdefgh<tab>", "abcdefgh        ", 16, false, 0},
        {"abcdefghij<home><tab>", "        ij", 8, false, 0},  // overwrites like typing
        {"ab<f1><f10><f11><f12>", "ab", 2, false, 0},
        {"ab<up><down><pgup><c-f10><a-x>", "ab", 2, false, 5},
        {"<#130><#255> ", "\x82\xff ", 3, false, 0},
        {"ab<unstorable>c", "abc", 3, false, 1},
        {"<c-c><c-z>", "", 0, false, 2},
        // Ctrl+letter equivalents of the editing keys.
        {"abc<c-a>X", "Xbc", 1, false, 0},
        {"abc<c-b><c-b><c-d>", "ac", 1, false, 0},
        {"abc<home><c-f><c-e><c-b><c-k>", "ab", 2, false, 0},
        {"abc<c-u>", "", 0, false, 0},
    };
    for (const auto& c : cases) {
        // The default limit applies, far longer than any row of the table, so no beep here comes
        // from a full line.
        Edited e = Edit(c.keys);
        EXPECT_EQ(e.text, c.text) << c.keys;
        EXPECT_EQ(e.cursor, c.cursor) << c.keys;
        EXPECT_EQ(e.insert, c.insert) << c.keys;
        EXPECT_EQ(e.beeps, c.beeps) << c.keys;
    }
}

TEST(LineEditor, EnterAndLineFeedFinish) {
    for (const char* key : {"<enter>", "<c-j>"}) {
        // A new editor for each key, so the second is not handed to one that has already finished.
        LineEditor ed;
        EXPECT_EQ(ed.HandleKey(ParseKeys(key).front()), LineEditor::Outcome::Done) << key;
    }
}

TEST(LineEditor, RefusesTheCharacterPastTheLimit) {
    // Exactly as long as a line may be: one more character has to be refused.
    const std::string full(255, 'x');
    struct Case {
        std::string keys;
        std::string text;
        int beeps;
    };
    // Right at the end types a blank, so on a full line it is refused like a letter. Insert mode
    // refuses too, wherever the cursor stands. In the last row Tab heads from 250 for 256, which
    // needs six blanks: five fit, and the sixth gives the single beep.
    const Case cases[] = {
        {full + "y", full, 1},
        {full + "<right>", full, 1},
        {full + "<left><left><ins>y", full, 1},
        {full + "<home>y", "y" + full.substr(1), 0},  // overwriting does not grow the line
        {std::string(250, 'x') + "<tab>", std::string(250, 'x') + "     ", 1},
    };
    for (const auto& c : cases) {
        Edited e = Edit(c.keys);
        EXPECT_EQ(e.text, c.text) << c.keys;
        EXPECT_EQ(e.beeps, c.beeps) << c.keys;
    }
}

struct ReadLineTest : ::testing::Test {
    // Declared before the console, which is built on it and so needs it first.
    HeadlessBackend backend;
    Console console{backend};
    const Screen& screen() const { return console.screen(); }
    std::string Read(std::string_view keys, std::string_view prompt = "Name: ") {
        // The keys must be queued before ReadLine starts, since nobody types during the call. A
        // script without Enter runs dry and ends in ScriptEnded.
        backend.Type(keys);
        return ReadLine(console, prompt);
    }
};

TEST_F(ReadLineTest, ReturnsTheTextWithoutThePromptAndEndsTheLine) {
    console.SetColours(0, 7);
    console.SetCursor(3, 15, CursorVisibility::Hidden);
    EXPECT_EQ(Read("hello<enter>", "Enter search string: "), "hello");
    // The prompt has 21 characters and fills columns 15 to 35, "hello" takes 36 to 40, and the
    // 27th character read is the blank in column 41.
    EXPECT_EQ(screen().Text(3, 15, 27), "Enter search string: hello ");
    EXPECT_EQ(screen().at(3, 36).bg(), 7);
    EXPECT_EQ(screen().cursor().row, 4);
    EXPECT_EQ(screen().cursor().column, 1);
    // The cursor was hidden before the call and has to be hidden again after it, although it
    // showed during typing.
    EXPECT_FALSE(screen().cursor().visible);
    // While typing the cursor showed after the text.
    const Cursor& typing = backend.frames().back().cursor();
    EXPECT_TRUE(typing.visible);
    // The last frame dates from before Enter was handled, so the cursor is still behind the text
    // and not yet on row 4.
    EXPECT_EQ(typing.column, 41);
    EXPECT_EQ(backend.sounds(), "");
}

TEST_F(ReadLineTest, VisibleCursorStaysVisible) {
    console.SetCursor(5, 1, CursorVisibility::Shown);
    Read("<enter>");
    EXPECT_TRUE(screen().cursor().visible);
}

TEST_F(ReadLineTest, EscInTheMiddleLeavesAnEmptyLineAndBlanksTheScreen) {
    console.SetCursor(2, 1, CursorVisibility::Hidden);
    EXPECT_EQ(Read("abcdef<left><left><esc><enter>"), "");
    // "Name: " ends in column 6 and the six letters stood in 7 to 12. Esc has to blank all of
    // them, including those right of the cursor.
    EXPECT_EQ(screen().Text(2, 1, 14), "Name:         ");
    EXPECT_EQ(screen().cursor().row, 3);
}

TEST_F(ReadLineTest, TheTwoHundredFiftySixthCharacterBeeps) {
    console.SetCursor(2, 1);
    EXPECT_EQ(Read(std::string(256, 'q') + "<enter>"), std::string(255, 'q'));
    // One "B" for the one refused character; Enter after it still ends the line normally.
    EXPECT_EQ(backend.sounds(), "B");
}

TEST_F(ReadLineTest, InsertModeShowsTheHalfBlockCursor) {
    console.SetCursor(2, 1, CursorVisibility::Hidden, 0, 7);
    // No Enter in this script: when the keys run out, ReadLine stops by exception with insert mode
    // still on, and the last frame holds that cursor.
    backend.Type("ab<ins>");
    EXPECT_THROW(ReadLine(console, "Name: "), ScriptEnded);  // ends while insert mode is on
    // "Name: " and "ab" fill eight columns, so the cursor is in 9. Its shape starts at 4 instead
    // of the 0 set above, which makes it the lower half of the cell.
    EXPECT_EQ(backend.frames().back().cursor(), (Cursor{2, 9, true, 4, 7}));

    // A second backend and console, because the first were abandoned in the middle of a line.
    HeadlessBackend b2("ab<ins><left><enter>");
    Console c2(b2);
    c2.SetCursor(2, 1, CursorVisibility::Hidden, 0, 7);
    ReadLine(c2, "Name: ");
    // Overwrite mode uses the shape set before the input, and the input
    // leaves the cursor as it found it.
    EXPECT_EQ(b2.frames().back().cursor(), (Cursor{2, 8, true, 0, 7}));
    // Row 3 is where Enter leads. Visibility and shape are those set before the call, not those
    // shown during it.
    EXPECT_EQ(c2.screen().cursor(), (Cursor{3, 1, false, 0, 7}));
}

TEST_F(ReadLineTest, LongLineWrapsAndShrinkingBlanksWhatItLeft) {
    console.SetCursor(3, 15);
    // The text starts in column 36 and 45 letters reach column 80 exactly, so every "b" falls on
    // row 4.
    const std::string typed = std::string(45, 'a') + std::string(10, 'b');
    Read(typed + "<bs><bs><bs><enter>", "Enter search string: ");
    EXPECT_EQ(screen().Text(3, 36, 45), std::string(45, 'a'));
    // Ten letters less three leave seven. The three cells behind them must be blanked, as the
    // shorter line no longer covers them.
    EXPECT_EQ(screen().Text(4, 1, 10), "bbbbbbb   ");
    EXPECT_EQ(screen().cursor().row, 5);
}

TEST_F(ReadLineTest, LineFillingItsRowEndsTheLineOnce) {
    console.SetCursor(2, 75);
    EXPECT_EQ(Read("abc<enter>", "Say: "), "abc");
    // 75..79 hold the prompt, 80 "a", the rest wraps to row 3.
    EXPECT_EQ(screen().Text(2, 80, 1), "a");
    EXPECT_EQ(screen().Text(3, 1, 3), "bc ");
    EXPECT_EQ(screen().cursor().row, 4);

    // "a" takes column 80 and "b" wraps to row 7; deleting "b" leaves text that just fills row 6.
    // Enter must then go to row 7, not skip on to row 8.
    console.SetCursor(6, 75);
    Read("ab<bs><enter>", "Say: ");  // text ends in column 80
    EXPECT_EQ(screen().cursor().row, 7);
}

TEST_F(ReadLineTest, PromptFillingItsRowStartsTheLineOnTheNext) {
    // Ten characters from column 71 end in column 80, so the text would begin in column 81, which
    // is the start of the next row.
    console.SetCursor(2, 71);
    EXPECT_EQ(Read("<enter>", "0123456789"), "");
    EXPECT_EQ(screen().cursor().row, 3);
    EXPECT_EQ(screen().cursor().column, 1);

    console.SetCursor(5, 71);
    EXPECT_EQ(Read("xy<enter>", "0123456789"), "xy");
    EXPECT_EQ(screen().Text(6, 1, 2), "xy");
    EXPECT_EQ(screen().cursor().row, 7);
}

TEST_F(ReadLineTest, WrappingOnRow24ScrollsOnceHoweverOftenTheLineIsRedrawn) {
    // Marks each row with its own letter, A to Y, so the number of scrolls can be read off row 1.
    for (int r = 1; r <= kRows; ++r)
        console.WriteAt(r, 1, std::string(1, static_cast<char>('A' + r - 1)));
    console.SetCursor(24, 70);
    // The tenth character wraps and scrolls; the edits after it redraw the
    // line without scrolling again.
    EXPECT_EQ(Read("0123456789abc<home>X<end><bs><enter>", "> "), "X123456789ab");
    EXPECT_EQ(screen().Text(1, 1, 1), "C");  // rows moved up twice: wrap, then Enter
    EXPECT_EQ(screen().Text(22, 70, 11), "> X12345678");
    // Two scrolls moved the line's first row from 24 to 22 and its second to 23; the blank after
    // "9ab" is where the deleted "c" was.
    EXPECT_EQ(screen().Text(23, 1, 4), "9ab ");
    // Row 25 lies outside the scrolled area and keeps its letter.
    EXPECT_EQ(screen().Text(25, 1, 1), "Y");
    EXPECT_EQ(screen().cursor().row, 24);
}

}  // namespace
}  // namespace tabulon
