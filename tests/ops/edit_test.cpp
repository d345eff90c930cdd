// Record edit: the card written back under its own number, and nothing else touched.

#include <gtest/gtest.h>

#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Joins n copies of a key script, so Repeat("<down>", 6) moves down six times; zero or a negative
// n gives an empty script.
std::string Repeat(std::string_view keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

// Calls EditRecord directly on card 2 of three, with no menu or record view in the way. What is
// written must equal the stored bytes except where a key changed a character or a code 0 became a
// blank.
TEST(EditRecord, FinishingAtOnceWritesTheCardBackUnchanged) {
    std::string withZeros = Card(
        {"Anna", "Smith", "AB  CD", "", "", "", "", "", "", "abc", "", "", std::string(50, 'z')});
    // Copied before the zeros go in, so it keeps blanks at those offsets and can serve as the base
    // of the expected bytes.
    const std::string zerosAsBlanks = withZeros;
    withZeros[52] = withZeros[53] = '\0';  // "AB\0\0CD" in field 3
    withZeros[282] = '\0';                 // the last byte of field 13
    std::string lastAsBlank = zerosAsBlanks;
    lastAsBlank[282] = ' ';
    struct Case {
        const char* what;
        std::string stored;
        std::string keys;
        std::string written;
    };
    // The thirteenth Enter leaves the last field and finishes the form without Ctrl+F10. Typing
    // replaces the character under the cursor: code 129 takes the place of the "u" in "Muller",
    // and the letters after it stay in their columns.
    const Case cases[] = {
        {"Ctrl+F10", Card({"Anna", "Smith  x", "", " lead"}), "<c-f10>",
         Card({"Anna", "Smith  x", "", " lead"})},
        {"Enter through every field", Card({"Anna", "", "", "", "", "", "", "", "", "xyz"}),
         Repeat("<enter>", 13), Card({"Anna", "", "", "", "", "", "", "", "", "xyz"})},
        {"a national letter typed", Card({"Anna", "Muller"}), "<down><right><#129><c-f10>",
         Card({"Anna", "M\x81ller"})},
        {"code 0 inside", withZeros, "<c-f10>", lastAsBlank},
        {"a card of code 0", std::string(kRecordSize, '\0'), "<c-f10>",
         std::string(kRecordSize, ' ')},
    };
    for (const Case& c : cases) {
        Scenario s;
        // A card on each side shows up a write at the wrong offset or of the wrong length.
        const std::string before = Cards(1) + c.stored + Cards(1);
        s.dir.Write("zapis.dat", before);
        s.dir.Write("data.idx", " 3 \r\n");
        s.dir.Write("setdata.dat", NumberedTitles());
        s.Type(c.keys);
        EXPECT_TRUE(s.RunOperation([&](Session& session) {
            EditRecord(session, 2, RecordFromBytes(c.stored));
        })) << c.what;
        EXPECT_EQ(s.dir.Read("zapis.dat"), Cards(1) + c.written + Cards(1)) << c.what;
        // An edit adds no card, so the counter must stay the same byte for byte, odd spacing
        // included.
        EXPECT_EQ(s.dir.Read("data.idx"), " 3 \r\n") << c.what;
        EXPECT_EQ(s.dir.Read("setdata.dat"), NumberedTitles()) << c.what;
    }
}

TEST(EditRecord, FromTheRecordViewChangesOnlyThatCard) {
    Scenario s;
    const std::string before = Cards(9);
    s.dir.Write("zapis.dat", before);
    s.dir.Write("data.idx", " 9 \r\n");
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type("<down><down><enter>").Type(Repeat("<down>", 6)).Type("<enter>e");  // card 7
    s.Type("<esc>");                            // no way out but finishing
    s.Type(Repeat("<down>", 3) + "<c-f3>NEW");  // field 4
    s.Type("<down><c-f3>");                     // field 5 cleared
    s.Type("<down>abcdefghijklmnopqrst");       // field 6 filled to its width
    s.Type("<c-f10>");
    EXPECT_EQ(s.Run(), std::nullopt);

    const std::string after = s.dir.Read("zapis.dat");
    // Stops the test here if the length changed, since the checks below cut cards out by their
    // position in the file.
    ASSERT_EQ(after.size(), before.size());
    for (int n = 1; n <= 9; ++n)
        if (n != 7) {
            EXPECT_EQ(RecordOf(after, n), RecordOf(before, n)) << n;
        }
    EXPECT_EQ(RecordOf(after, 7),
              Card({"FIRST 7", "NAME 7", "", "NEW", "", "abcdefghijklmnopqrst"}));
    EXPECT_EQ(s.dir.Read("data.idx"), " 9 \r\n");
    EXPECT_EQ(s.dir.Read("setdata.dat"), NumberedTitles());
    EXPECT_EQ(s.sounds(), "B");

    // The form as it was before the finish.
    const auto& frames = s.backend.frames();
    // The last frame is the menu drawn after Ctrl+F10, so the finished form is the one before it.
    const Screen& form = frames.at(frames.size() - 2);
    EXPECT_EQ(form.Text(1, 1, 4), " 7  ");
    for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(form.at(1, col).fg(), 7) << col;
        EXPECT_EQ(form.at(1, col).bg(), 1) << col;
    }
    EXPECT_EQ(form.at(1, 4).bg(), 7);
    EXPECT_EQ(form.Text(2, 1, 80), std::string(80, ' '));
    // Field i is on row 5 + i, with its title in columns 6 to 19 and its text from column 20.
    for (int i = 1; i <= 13; ++i) {
        EXPECT_EQ(form.Text(5 + i, 6, 14), Padded("TITLE " + std::to_string(i), 14)) << i;
        EXPECT_EQ(form.at(5 + i, 6).fg(), 0) << i;
        EXPECT_EQ(form.at(5 + i, 6).bg(), 7) << i;
        EXPECT_EQ(form.at(5 + i, 20).bg(), 1) << i;
        // The cell just past the field must have the form's background again: field 6, 20 wide,
        // fills columns 20 to 39, so column 40 is checked.
        EXPECT_EQ(form.at(5 + i, 20 + kFieldWidths[i - 1]).bg(), 7) << i;
    }
    EXPECT_EQ(form.Text(7, 20, 25), Padded("NAME 7", 25));
    EXPECT_EQ(form.Text(9, 20, 25), Padded("NEW", 25));
    EXPECT_EQ(Plain(form.RowText(25)), std::string(80, '%'));

    // Then the main menu, with FIND RECORD highlighted.
    EXPECT_EQ(s.Row(10, 61, 16), "   FIND RECORD  ");
    EXPECT_EQ(s.screen().at(10, 61).bg(), 3);
}

}  // namespace
}  // namespace tabulon::test
