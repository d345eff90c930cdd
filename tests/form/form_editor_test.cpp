/*
 * Drives FormEditor with key scripts alone, no console set up, and checks the text, cursor place,
 * mode and update it gives back. Feed turns a script into keys with ParseKeys and hands them to
 * HandleKey one by one, so insert mode, clipboard and position carry over from key to key and from
 * one Feed to the next on the same editor. Two tables of cases cover editing inside one field and
 * moving between three; the plain tests cover beeps, redraw reports, pasting between fields,
 * refused field lists and FinishedText.
 */
#include "form/form_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "support/raised_code.hpp"

namespace tabulon {
namespace {

using namespace std::string_literals;

// Feeds a key script to the editor, stopping at the finish; beeps are
// collected as 'B' the way the console's sound log shows them.
struct Outcome {
    // Stays false when the script runs out before a key that finishes the form.
    bool finished = false;
    std::string sounds;
};

// Works on the caller's editor, so a test can look at its state afterwards or feed it more keys.
// Changes other than Beep and Finished are dropped here; ReportsWhatToRedraw looks at those.
Outcome Feed(FormEditor& editor, std::string_view script) {
    Outcome out;
    for (const auto& key : ParseKeys(script)) {
        const FormUpdate update = editor.HandleKey(key);
        if (update.change == FormChange::Beep) out.sounds += 'B';
        if (update.change == FormChange::Finished) {
            out.finished = true;
            // Keys behind the finishing one must not reach an editor that has already reported its
            // end.
            break;
        }
    }
    return out;
}

FormEditor OneField(std::string text, int length) {
    // The cast is needed because braces refuse to narrow an int to 16 bits. Column 20 is the base
    // that EditingOneField counts its cursor columns from.
    return FormEditor({FormField{5, 20, static_cast<std::int16_t>(length), std::move(text)}});
}

// start and text are std::string, not const char*, so that a code 0 can stand inside them. name
// becomes the test's name, so it must be unique in the table and hold letters, digits or
// underscores only.
struct EditCase {
    const char* name;
    std::string start;
    int length;
    const char* keys;
    std::string text;  // the field's text after the keys, full width
    int cell;          // 1-based cursor place inside the field
};

class EditingOneField : public testing::TestWithParam<EditCase> {};

// A case here may neither finish nor beep; keys that do so have tests of their own below.
TEST_P(EditingOneField, GivesTextAndCursor) {
    const EditCase& c = GetParam();
    FormEditor editor = OneField(c.start, c.length);
    const Outcome out = Feed(editor, c.keys);
    EXPECT_FALSE(out.finished);
    EXPECT_EQ(out.sounds, "");
    EXPECT_EQ(editor.fields()[0].text, c.text);
    EXPECT_EQ(editor.position() + 1, c.cell);
    // Cell 1 lies on the field's own column, so cell 3 must give column 22.
    EXPECT_EQ(editor.cursorColumn(), 20 + c.cell - 1);
}

// In a field of 3, "abcd" gives "abd": c lands on the last cell, the cursor cannot go further, and
// d replaces it. Centring "ab" in 7 leaves 5 spare cells, 2 before and 3 behind, so the odd one
// goes to the right. On an all-blank field Home gives the first cell but End the last. The literal
// for NationalCharacterInserts is split because b and c are hex digits and would otherwise be read
// as part of the \x82 escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingOneField,
    testing::Values(
        EditCase{"TypeFillsField", "", 3, "abc", "abc", 3},
        EditCase{"OverwriteOnLastCellReplacesIt", "", 3, "abcd", "abd", 3},
        EditCase{"InsertOnLastCellReplacesIt", "", 3, "<ins>abcd", "abd", 3},
        EditCase{"InsertPushesLastCharacterOut", "abcde", 5, "<ins>X", "Xabcd", 2},
        EditCase{"InsInsBackToOverwrite", "abcde", 5, "<ins><ins>X", "Xbcde", 2},
        EditCase{"OverwriteInMiddle", "abcde", 5, "<right><right>XY", "abXYe", 5},
        EditCase{"DelOnFirstCell", "abcde", 5, "<del>", "bcde ", 1},
        EditCase{"DelOnLastCell", "abcde", 5, "<c-end><del>", "abcd ", 5},
        EditCase{"BackspaceOnFirstCellDoesNothing", "abcde", 5, "<bs>", "abcde", 1},
        EditCase{"BackspaceDeletesTheCellBefore", "abcde", 5, "<right><right><bs>", "acde ", 2},
        EditCase{"LeftStopsAtFirstCell", "abc", 3, "<right><left><left>", "abc", 1},
        EditCase{"RightStopsAtLastCell", "abc", 3, "<right><right><right>", "abc", 3},
        EditCase{"CtrlDAndCtrlSMoveLikeArrows", "abc", 3, "<c-d><c-d><c-s>", "abc", 2},
        EditCase{"AltRActsAsLeft", "abc", 3, "<c-end><a-r>", "abc", 2},
        EditCase{"HomeGoesToFirstNonBlank", "  abc", 8, "<c-end><home>", "  abc   ", 3},
        EditCase{"EndGoesBehindLastNonBlank", "  abc", 8, "<end>", "  abc   ", 6},
        EditCase{"EndOnFullFieldStaysInside", "abcde", 5, "<end>", "abcde", 5},
        EditCase{"HomeOnAllBlank", "", 4, "<c-end><home>", "    ", 1},
        EditCase{"EndOnAllBlank", "", 4, "<end>", "    ", 4},
        EditCase{"CodeZeroIsNotBlankForEnd", "a\0"s, 4, "<end>", "a\0  "s, 3},
        EditCase{"CtrlHomeAndCtrlEnd", "ab", 6, "<c-end>X<c-home>Y", "Yb   X", 2},
        EditCase{"CentreEvenSpare", "ab", 7, "<c-f6>", "  ab   ", 1},
        EditCase{"CentreTrimsFirst", "    abc", 8, "<c-f6>", "  abc   ", 1},
        EditCase{"CentreAllBlank", "", 3, "<c-f6>", "   ", 1},
        EditCase{"ClearBlanksAndGoesHome", "abcde", 5, "<right><c-f3>", "     ", 1},
        EditCase{"PasteBeforeCopyClears", "abc", 5, "<right><right><c-f5>", "     ", 3},
        EditCase{"CopyThenPasteRestores", "abc", 5, "<c-f4><c-f3><right><c-f5>", "abc  ", 2},
        EditCase{"CutStartingText", "abcdefgh", 4, "", "abcd", 1},
        EditCase{"NationalCharactersTypeLikeAscii", "", 5, "<#129><#225><#128><#255>",
                 "\x81\xe1\x80\xff ", 5},
        EditCase{"NationalCharacterInserts", "abc", 4, "<right><ins><#130>",
                 "a\x82"
                 "bc",
                 3},
        EditCase{"DeadKeysDoNothing", "abc", 3,
                 "<right><tab><x-15><f1><f10><f11><f12><c-f1><c-f2><c-f7><c-f8><c-f9>"
                 "<c-left><c-right><x-132><x-118><#127><c-a><c-z>"
                 "<a-a><x-8><x-27><#0>",
                 "abc", 2}),
    [](const testing::TestParamInfo<EditCase>& c) { return std::string(c.param.name); });

TEST(FormEditor, EscBeepsAndChangesNothing) {
    FormEditor editor = OneField("abc", 5);
    const Outcome out = Feed(editor, "<right><esc><esc>");
    EXPECT_EQ(out.sounds, "BB");
    EXPECT_FALSE(out.finished);
    EXPECT_EQ(editor.fields()[0].text, "abc  ");
    // Positions count from 0, so 1 is the second cell, where the arrow key left the cursor before
    // the two beeps.
    EXPECT_EQ(editor.position(), 1);
}

// A typed character that cannot be stored beeps in either mode, on any
// cell, and changes nothing.
TEST(FormEditor, UnstorableCharacterBeepsAndChangesNothing) {
    FormEditor editor = OneField("abc", 4);
    // The three tries are overwriting on cell 2, inserting on cell 2 and inserting on the last
    // cell; only <c-end> moves the cursor, to position 3.
    const Outcome out = Feed(editor, "<right><unstorable><ins><unstorable><c-end><unstorable>");
    EXPECT_EQ(out.sounds, "BBB");
    EXPECT_EQ(editor.fields()[0].text, "abc ");
    EXPECT_EQ(editor.position(), 3);
}

TEST(FormEditor, CursorShapeFollowsInsertKey) {
    FormEditor editor = OneField("", 3);
    EXPECT_FALSE(editor.insertMode());
    Feed(editor, "<ins>");
    EXPECT_TRUE(editor.insertMode());
    Feed(editor, "<ins>");
    EXPECT_FALSE(editor.insertMode());
}

// The steps share one editor, so their order matters. Overwriting X touches one cell and reports
// Character; inserting Y shifts the cells behind it and reports Field, as deleting, pasting and
// clearing do. Moving, copying and switching the mode leave the text alone and report None.
TEST(FormEditor, ReportsWhatToRedraw) {
    FormEditor editor = OneField("abc", 5);
    struct Step {
        const char* key;
        FormChange change;
        // Compared for Character steps only; the 0 in the other steps is a filler.
        int position;
    };
    for (const Step& s :
         {Step{"<right>", FormChange::None, 0}, Step{"X", FormChange::Character, 1},
          Step{"<ins>", FormChange::None, 0}, Step{"Y", FormChange::Field, 0},
          Step{"<del>", FormChange::Field, 0}, Step{"<c-f4>", FormChange::None, 0},
          Step{"<c-f5>", FormChange::Field, 0}, Step{"<c-f3>", FormChange::Field, 0}}) {
        const FormUpdate update = editor.HandleKey(ParseKeys(s.key)[0]);
        EXPECT_EQ(update.change, s.change) << s.key;
        if (s.change == FormChange::Character) {
            // This is the cell that changed, not the cursor: X is typed at position 1 and reports
            // 1, though the cursor has moved on to 2.
            EXPECT_EQ(update.position, s.position) << s.key;
        }
    }
}

// Three fields of width 5; the 1-based field and cell after the keys.
struct NavigationCase {
    const char* name;
    const char* keys;
    // field and cell count from 1, while currentField() and position() count from 0; hence the + 1
    // in the checks.
    int field;
    int cell;
    bool finished;
};

class Navigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(Navigation, MovesBetweenFields) {
    const NavigationCase& c = GetParam();
    FormEditor editor({{3, 20, 5, "one"}, {4, 20, 5, "two"}, {5, 20, 5, "six"}});
    const Outcome out = Feed(editor, c.keys);
    EXPECT_EQ(out.finished, c.finished);
    EXPECT_EQ(editor.currentField() + 1, static_cast<std::size_t>(c.field));
    EXPECT_EQ(editor.position() + 1, c.cell);
    // The fields lie on rows 3, 4 and 5, so field 3 must put the cursor on row 5.
    EXPECT_EQ(editor.cursorRow(), 2 + c.field);
    // Moving never changes a text.
    EXPECT_EQ(editor.fields()[0].text, "one  ");
    EXPECT_EQ(editor.fields()[1].text, "two  ");
    EXPECT_EQ(editor.fields()[2].text, "six  ");
}

// A move to another field lands on its first cell, and Up on the first field or Down on the last
// goes to the first cell of the same field. Three times Enter from field 1 moves to 2, then to 3,
// and only the third finishes. Ctrl-F10 finishes at once and leaves the cursor where it was, here
// on cell 2 after one step right.
INSTANTIATE_TEST_SUITE_P(
    Keys, Navigation,
    testing::Values(
        NavigationCase{"UpOnFirstFieldGoesToFirstCell", "<end><up>", 1, 1, false},
        NavigationCase{"DownOnLastFieldGoesToFirstCell", "<pgdn><end><down>", 3, 1, false},
        NavigationCase{"DownAndUp", "<down><down><end><up>", 2, 1, false},
        NavigationCase{"ControlEquivalents", "<c-x><c-x><c-e>", 2, 1, false},
        NavigationCase{"AltOActsAsDown", "<a-o>", 2, 1, false},
        NavigationCase{"EnterBeforeLastFieldMovesDown", "<end><enter><enter>", 3, 1, false},
        NavigationCase{"EnterOnLastFieldFinishes", "<enter><enter><enter>", 3, 1, true},
        NavigationCase{"PgDnAndPgUp", "<pgdn><right><pgup>", 1, 1, false},
        NavigationCase{"CtrlF10FromFirstField", "<right><c-f10>", 1, 2, true}),
    [](const testing::TestParamInfo<NavigationCase>& c) { return std::string(c.param.name); });

TEST(FormEditor, EscBeepsOnEveryField) {
    FormEditor editor({{3, 20, 5, "one"}, {4, 20, 5, "two"}, {5, 20, 5, "six"}});
    // The closing Enter finishes because the two Downs have already reached the last field.
    const Outcome out = Feed(editor, "<esc><down><esc><down><esc><enter>");
    EXPECT_EQ(out.sounds, "BBB");
    EXPECT_TRUE(out.finished);
}

TEST(FormEditor, CentreChangesOnlyItsOwnField) {
    FormEditor editor({{3, 20, 7, "ab"}, {4, 20, 7, "cd"}});
    const FormUpdate update = editor.HandleKey(ParseKeys("<c-f6>")[0]);
    EXPECT_EQ(update.change, FormChange::Field);
    // Centring also moves on to the next field, so the update names field 0 while the current
    // field is already 1. Whoever redraws must go by update.field, or the wrong field is drawn.
    EXPECT_EQ(update.field, 0u);
    EXPECT_EQ(editor.currentField(), 1u);
    EXPECT_EQ(editor.fields()[0].text, "  ab   ");
    EXPECT_EQ(editor.fields()[1].text, "cd     ");
}

// A paste replaces the whole field from its first cell: 25 characters are cut to "ABC" in a field
// of 3, and "xyz" gets 22 blanks in a field of 25. The cursor stays at position 1 and does not
// decide where the text goes.
TEST(FormEditor, ClipboardFitsTheFieldItIsPastedInto) {
    const std::string wide = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    {
        FormEditor editor({{3, 20, 25, wide}, {4, 20, 3, ""}});
        Feed(editor, "<c-f4><down><c-f5>");
        EXPECT_EQ(editor.fields()[1].text, "ABC");
    }
    {
        FormEditor editor({{3, 20, 3, "xyz"}, {4, 20, 25, wide}});
        Feed(editor, "<c-f4><down><right><c-f5>");
        EXPECT_EQ(editor.fields()[1].text, "xyz" + std::string(22, ' '));
        EXPECT_EQ(editor.position(), 1);
    }
}

// Insert mode and clipboard belong to one editor object; nothing copied in the first may show up
// in the second.
TEST(FormEditor, EveryEditorStartsFresh) {
    FormEditor first = OneField("abc", 3);
    Feed(first, "<ins><c-f4>");
    FormEditor second = OneField("xyz", 3);
    EXPECT_FALSE(second.insertMode());
    EXPECT_EQ(second.clipboard(), "");
}

TEST(FormEditor, RejectsNoFieldsAndEmptyFields) {
    // Gives the run error code raised while the editor is built, or 0 when the fields are
    // accepted.
    auto codeOf = [](std::vector<FormField> fields) {
        return test::RaisedCode([&] { FormEditor editor(std::move(fields)); });
    };
    EXPECT_EQ(codeOf({}), code::kIllegalFunctionCall);
    // One field of width 0 is enough to refuse the whole list, even behind a valid one.
    EXPECT_EQ(codeOf({{3, 20, 5, "a"}, {4, 20, 0, ""}}), code::kIllegalFunctionCall);
    EXPECT_EQ(codeOf({{3, 20, 1, ""}}), 0);
}

// Codes 0 turn into blanks before the trailing blanks go, so those at the end vanish too:
// "\0a\0\0" becomes " a", keeping the blank in front.
TEST(FinishedText, BlanksCodeZeroAndDropsTrailingBlanks) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c :
         {Case{"abc  ", "abc"}, Case{"  ab   ", "  ab"}, Case{"     ", ""}, Case{"\0a\0\0"s, " a"},
          Case{"\0\0"s, ""}, Case{"", ""}, Case{"a b", "a b"}}) {
        EXPECT_EQ(FinishedText(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace tabulon
