// SETUP: the title fields, the width bars, and what is written to the title file.

#include <gtest/gtest.h>

#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Going up from the first item wraps round to the end of the menu; five downs reach the same item.
constexpr const char* kSetup = "<up><up><up><enter>";  // from the main menu

TEST(SetupTitles, FirstUseWritesOneRecordOfBlankTitles) {
    Scenario s;
    // Saved without typing anything, with no title file there beforehand.
    s.Type("<c-f10>");
    EXPECT_TRUE(s.RunOperation(SetupTitles));
    EXPECT_EQ(s.dir.Read("setdata.dat"), std::string(kTitlesSize, ' '));
}

TEST(SetupTitles, ScreenOfTitleFieldsAndWidthBars) {
    Scenario s;
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type(kSetup);
    // The keys run out inside SETUP, so its screen is what stays to be checked.
    s.Run();
    const Screen& sc = s.screen();
    for (int k = 1; k <= 13; ++k) {
        const int row = 5 + k;
        const int width = kFieldWidths[k - 1];
        EXPECT_EQ(sc.Text(row, 6, 14), Padded("TITLE " + std::to_string(k), 14)) << row;
        // Columns 6 and 19 are the ends of a 14-character title; column 5 lies just outside it.
        EXPECT_EQ(sc.at(row, 6).bg(), 1) << row;
        EXPECT_EQ(sc.at(row, 19).bg(), 1) << row;
        // One dot for each character of the field, then a blank to prove the bar stops there.
        EXPECT_EQ(Plain(sc.Text(row, 20, width + 1)), std::string(width, '.') + " ") << row;
        EXPECT_EQ(sc.at(row, 20).fg(), 0) << row;
        EXPECT_EQ(sc.at(row, 20).bg(), 7) << row;
        EXPECT_EQ(sc.at(row, 5).bg(), 7) << row;
    }
    // Rows 15 and 18 are fields 10 and 13, checked against literal widths rather than the table
    // used above.
    EXPECT_EQ(Plain(sc.Text(15, 20, 3)), "...");
    EXPECT_EQ(Plain(sc.Text(18, 20, 51)), std::string(50, '.') + " ");
    for (int row : {1, 5, 19, 24}) EXPECT_EQ(sc.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(Plain(sc.RowText(25)), std::string(80, '%'));
}

TEST(SetupTitles, EditedTitlesAreBlankFilledAndLaterRecordsKept) {
    Scenario s;
    const std::string later = std::string(kTitlesSize, 'L') + "tail";
    std::string first = NumberedTitles();
    // Titles lie 14 bytes apart, so offset 31 is the fourth byte of title 3, the L of TITLE.
    first[14 * 2 + 3] = '\0';  // a code 0 inside title 3
    s.dir.Write("setdata.dat", first + later);
    s.Type("<down><c-f3>Surname<esc><c-f10>");
    EXPECT_TRUE(s.RunOperation(SetupTitles));
    std::string expected = NumberedTitles();
    expected.replace(14, 14, Padded("Surname", 14));
    expected[14 * 2 + 3] = ' ';
    // Only the first record is rewritten: the second one and the four odd bytes after it must
    // survive.
    EXPECT_EQ(s.dir.Read("setdata.dat"), expected + later);
    EXPECT_EQ(s.sounds(), "B");
}

TEST(SetupTitles, TitlesTakeCodePage437LettersAndBeepAtOthers) {
    Scenario s;
    s.TypeAtTerminal("Straße€").Type("<c-f10>");
    EXPECT_TRUE(s.RunOperation(SetupTitles));
    // The literal is split because e is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(s.dir.Read("setdata.dat"), Titles({"Stra\xe1"
                                                 "e"}));
    EXPECT_EQ(s.sounds(), "B");
}

TEST(SetupTitles, WorksWhenAnInterruptedOperationLeftTheTitleFileOpen) {
    Scenario s;
    // Left open on purpose, so SETUP has to cope with a slot already in use and still close it.
    s.store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    s.Type("Name<c-f10>");
    EXPECT_TRUE(s.RunOperation(SetupTitles));
    EXPECT_EQ(s.dir.Read("setdata.dat"), Titles({"Name"}));
    EXPECT_FALSE(s.store.IsOpen(Slot::Titles));
}

}  // namespace
}  // namespace tabulon::test
