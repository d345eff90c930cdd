/*
 * Runs the message box on a headless backend that plays scripted keys and keeps the pictures
 * shown. One group of tests checks which answer the keys give and that no key beyond the answer is
 * read. The others look into the kept pictures for the frame, the buttons and their colours, with
 * FindFrame and FindText giving positions that count from 1.
 */
#include "console/message_box.hpp"

#include <gtest/gtest.h>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "console/colours.hpp"
#include "console/headless_backend.hpp"
#include "support/plain_text.hpp"
#include "support/raised_code.hpp"

namespace tabulon {
namespace {

TEST(MessageBox, Answers) {
    struct Case {
        int set;
        const char* keys;
        int answer;
    };
    // With two buttons, a step either way lands on the other one, so Left from OK reaches Cancel
    // and two Tabs come back to OK. Letters answer at once wherever the focus is, but only in the
    // Yes/No set.
    const Case cases[] = {
        {kOkCancel, "<enter>", answer::kOk},
        {kOkCancel, "<esc>", answer::kCancel},
        {kOkCancel, "<tab><enter>", answer::kCancel},
        {kOkCancel, "<right><enter>", answer::kCancel},
        {kOkCancel, "<left><enter>", answer::kCancel},  // focus wraps
        {kOkCancel, "<tab><tab><enter>", answer::kOk},
        {kOkCancel, "<tab><esc>", answer::kCancel},
        {kOkCancel, "yn<up>x<enter>", answer::kOk},  // other keys change nothing
        {kYesNo, "<enter>", answer::kYes},
        {kYesNo, "y", answer::kYes},
        {kYesNo, "Y", answer::kYes},
        {kYesNo, "n", answer::kNo},
        {kYesNo, "N", answer::kNo},
        {kYesNo, "<tab>y", answer::kYes},
        {kYesNo, "<a-n>", answer::kNo},
        {kYesNo, "<esc><enter>", answer::kYes},  // Esc does not close Yes/No
        {kYesNo, "<esc><right><enter>", answer::kNo},
        {kYesNo, "<tab><enter>", answer::kNo},
    };
    for (const auto& c : cases) {
        HeadlessBackend backend(c.keys);
        // One key left means the box stopped exactly at the answer: reading on would leave none,
        // and stopping early would leave more.
        backend.Type("z");  // a key after the answer must stay unread
        Console console(backend);
        EXPECT_EQ(MessageBox(console, "Question?", c.set), c.answer) << c.keys;
        EXPECT_EQ(backend.keysLeft(), 1u) << c.keys;
        EXPECT_EQ(backend.sounds(), "") << c.keys;
    }
}

TEST(MessageBox, UnknownButtonSetIsAnIllegalCall) {
    HeadlessBackend backend("<enter>");
    Console console(backend);
    EXPECT_EQ(test::RaisedCode([&] { MessageBox(console, "?", 2); }), code::kIllegalFunctionCall);
}

// Where the frame's corners are in a shown screen.
struct Frame {
    // Zero stands for a corner not found, as rows and columns start at 1.
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Expects one double-lined box on the screen; with several, the last corner met in reading order
// would win.
Frame FindFrame(const Screen& s) {
    Frame f;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            if (s.at(r, c).ch == cp437::kDoubleTopLeft) f.top = r, f.left = c;
            if (s.at(r, c).ch == cp437::kDoubleBottomRight) f.bottom = r, f.right = c;
        }
    return f;
}

// Gives the column counted from 1, or 0 when the text is not there, since npos turns into -1
// before 1 is added.
int FindText(const Screen& s, int row, std::string_view text) {
    return static_cast<int>(s.RowText(row).find(text)) + 1;
}

TEST(MessageBox, DrawsACentredBoxWithThePromptAsPassed) {
    HeadlessBackend backend("<enter>");
    Console console(backend);
    // The colours and the visible cursor are set first so that the end of the test can tell
    // restored colours from untouched defaults, and a hidden cursor from one never shown.
    console.SetColours(11, 6);
    console.SetCursor(5, 5, CursorVisibility::Shown);
    MessageBox(console, "    NEXT RECORD ?", kYesNo);
    const Screen& shown = backend.frames().back();

    // 23 columns wide (the prompt, two blanks either side, the frame), 6 rows
    // high, centred: columns 29 to 51, rows 10 to 15.
    EXPECT_EQ(test::Plain(shown.Text(10, 28, 25)), " +=====================+ ");
    EXPECT_EQ(test::Plain(shown.Text(11, 28, 25)), " |                     | ");
    EXPECT_EQ(test::Plain(shown.Text(12, 28, 25)), " |      NEXT RECORD ?  | ");
    EXPECT_EQ(test::Plain(shown.Text(13, 28, 25)), " |                     | ");
    EXPECT_EQ(test::Plain(shown.Text(14, 28, 25)), " |  [ Yes ]   [ No ]   | ");
    EXPECT_EQ(test::Plain(shown.Text(15, 28, 25)), " +=====================+ ");
    // The bottom line is row 15, which puts the buttons in row 14.
    Frame f = FindFrame(shown);

    // Buttons below, Yes left of No, the & not shown and Y, N highlighted.
    int buttonRow = f.bottom - 1;
    EXPECT_EQ(shown.RowText(buttonRow).find('&'), std::string::npos);
    int yes = FindText(shown, buttonRow, "Yes");
    int no = FindText(shown, buttonRow, "No");
    ASSERT_GT(yes, 0);
    ASSERT_GT(no, yes);
    // The letter that answers must differ from the letter next to it in its own word. The focus is
    // compared on the second letters, which carry no such highlight.
    EXPECT_NE(shown.at(buttonRow, yes).attr, shown.at(buttonRow, yes + 1).attr);
    EXPECT_NE(shown.at(buttonRow, no).attr, shown.at(buttonRow, no + 1).attr);
    // The focused Yes looks different from No.
    EXPECT_NE(shown.at(buttonRow, yes + 1).attr, shown.at(buttonRow, no + 1).attr);
    EXPECT_FALSE(shown.cursor().visible);

    // The caller's colours are back.
    EXPECT_EQ(console.screen().foreground(), 11);
    EXPECT_EQ(console.screen().background(), 6);
}

TEST(MessageBox, FocusMovesTheHighlight) {
    HeadlessBackend backend("<tab><enter>");
    Console console(backend);
    MessageBox(console, "     OK to Exit?", kOkCancel);
    const auto& frames = backend.frames();
    ASSERT_GE(frames.size(), 2u);
    // The last two pictures are those before and after the Tab. The attributes must change places
    // exactly: what OK had, Cancel has now, and the other way round.
    const Screen& before = frames[frames.size() - 2];
    const Screen& after = frames.back();
    Frame f = FindFrame(after);
    int row = f.bottom - 1;
    int ok = FindText(after, row, "OK");
    int cancel = FindText(after, row, "Cancel");
    EXPECT_EQ(before.at(row, ok).attr, after.at(row, cancel).attr);
    EXPECT_EQ(before.at(row, cancel).attr, after.at(row, ok).attr);
    EXPECT_NE(after.at(row, ok).attr, after.at(row, cancel).attr);
}

// A question whose first answer is dangerous starts on No: Enter at once
// answers No, and No is drawn with the focus.
TEST(MessageBox, FocusCanStartOnAnotherButton) {
    const std::pair<const char*, int> cases[] = {
        {"<enter>", answer::kNo}, {"<left><enter>", answer::kYes}, {"y", answer::kYes}};
    // The local name answer does not get in the way of answer::kNo, because a name before :: is
    // looked up among namespaces and types only.
    for (const auto& [keys, answer] : cases) {
        HeadlessBackend backend(keys);
        Console console(backend);
        EXPECT_EQ(MessageBox(console, "Delete this card ?", kYesNo, answer::kNo), answer) << keys;
        // The first picture is the one shown before any key works, so No has the focus in all
        // three cases, whatever the answer. Blue marks the focused button, light grey the other.
        const Screen& shown = backend.frames().front();
        const int row = FindFrame(shown).bottom - 1;
        EXPECT_EQ(shown.at(row, FindText(shown, row, "No")).bg(), pc::kBlue) << keys;
        EXPECT_EQ(shown.at(row, FindText(shown, row, "Yes")).bg(), pc::kLightGrey) << keys;
    }
}

TEST(MessageBox, LongPromptWrapsAtSixtyColumns) {
    // Twenty words make 129 characters, so at least three lines are needed. The blank at the end
    // is taken off because the text joined again below has none.
    std::string prompt;
    for (int i = 0; i < 20; ++i) prompt += "word" + std::to_string(i) + " ";
    prompt.pop_back();
    HeadlessBackend backend("<enter>");
    Console console(backend);
    MessageBox(console, prompt, kOkCancel);
    const Screen& shown = backend.frames().back();
    Frame f = FindFrame(shown);
    // Inside the frame there may be 60 columns of text and two blanks on either side.
    EXPECT_LE(f.right - f.left - 1, 60 + 4);
    std::string joined;
    // Stops before the blank row and the button row above the bottom line. Blank rows are skipped
    // and the rest trimmed and joined by one blank, which gives the prompt again only if lines
    // break between words and no word is lost.
    for (int r = f.top + 1; r < f.bottom - 2; ++r) {
        std::string inner = shown.Text(r, f.left + 1, f.right - f.left - 1);
        std::size_t first = inner.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        inner = inner.substr(first, inner.find_last_not_of(' ') - first + 1);
        joined += (joined.empty() ? "" : " ") + inner;
    }
    EXPECT_EQ(joined, prompt);
}

}  // namespace
}  // namespace tabulon
