// ADD RECORD: what is stored, how the next number is found, and the form screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/error_trap.hpp"
#include "base/run_error.hpp"
#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// The next-record question's answers.
constexpr const char* kYes = "<enter>";
// The question follows each stored card, so a script that stores one needs an answer to finish the
// operation.
constexpr const char* kNo = "n";

// The code of the RunError that AddRecord raised, or 0 when it raised none.
int AddErrorCode(Scenario& s) {
    return RaisedCode([&] { s.RunOperation(AddRecord); });
}

// Searches row by row, so text that runs over the end of a row is not found.
bool ScreenShows(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= kRows; ++row)
        if (screen.RowText(row).find(text) != std::string::npos) return true;
    return false;
}

// With neither file present, numbering starts at 1 and both files are created. A missing counter
// is accepted here because there are no card bytes; RefusalsStoreNothing covers the other case.
TEST(AddRecord, FirstCardInAFreshDirectory) {
    Scenario s;
    s.Type("Smith<enter>Anna<c-f10>").Type(kNo);
    EXPECT_TRUE(s.RunOperation(AddRecord));
    EXPECT_EQ(s.dir.Read("zapis.dat"), Card({"Smith", "Anna"}));
    EXPECT_EQ(s.dir.Read("data.idx"), " 1 \r\n");
    EXPECT_TRUE(ScreenShows(s.backend.frames().back(), "    NEXT RECORD ?"));
}

TEST(AddRecord, YesOffersAFreshFormAndAnEmptyFormStoresBlanks) {
    Scenario s;
    s.dir.Write("data.idx", " 0 \r\n");
    // The first <c-f10> stores Smith as card 1, Enter asks for another form, and the second
    // <c-f10> stores that form untouched as card 2. The counter goes from 0 to 2.
    s.Type("Smith<c-f10>").Type(kYes).Type("<c-f10>").Type(kNo);
    EXPECT_TRUE(s.RunOperation(AddRecord));
    EXPECT_EQ(s.dir.Read("zapis.dat"), Card({"Smith"}) + std::string(kRecordSize, ' '));
    EXPECT_EQ(s.dir.Read("data.idx"), " 2 \r\n");
}

TEST(AddRecord, NumberingContinuesFromTheCounterFile) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(12));
    s.dir.Write("data.idx", " 12 \r\n");
    s.Type("New<c-f10>").Type(kNo);
    EXPECT_TRUE(s.RunOperation(AddRecord));
    const std::string file = s.dir.Read("zapis.dat");
    // Stops the test on a short file before the lines below cut pieces out of it.
    ASSERT_EQ(file.size(), 13u * kRecordSize);
    // The twelve old cards must stay as they were, byte for byte.
    EXPECT_EQ(file.substr(0, 12 * kRecordSize), Cards(12));
    EXPECT_EQ(RecordOf(file, 13), Card({"New"}));
    EXPECT_EQ(s.dir.Read("data.idx"), " 13 \r\n");
}

// Counting on from 1 would give number 2 and overwrite the second of three cards. The new card
// must become number 4 instead, and the counter is brought up to 4.
TEST(AddRecord, CounterBehindTheRecordFileAppendsInsteadOfOverwriting) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(3));
    s.dir.Write("data.idx", " 1 \r\n");
    s.Type("New<c-f10>").Type(kNo);
    EXPECT_TRUE(s.RunOperation(AddRecord));
    EXPECT_EQ(s.dir.Read("zapis.dat"), Cards(3) + Card({"New"}));
    EXPECT_EQ(s.dir.Read("data.idx"), " 4 \r\n");
}

// A counter that is missing beside card bytes, or that is higher than the number of whole cards,
// raises an error before anything is written. Both files must then be just as they were.
TEST(AddRecord, RefusalsStoreNothing) {
    struct Case {
        const char* what;
        int records;
        const char* counter;  // nullptr: no counter file
        int code;
        int partialBytes = 0;  // a part card after the whole ones
    };
    const Case cases[] = {
        {"counter file missing with cards present", 2, nullptr, code::kFileNotFound},
        {"counter file missing beside a partial card", 0, nullptr, code::kFileNotFound, 200},
        {"counter ahead of the record file", 2, " 3 \r\n", code::kBadRecordNumber},
        {"counter far ahead", 0, " 32767 \r\n", code::kBadRecordNumber},
    };
    for (const Case& c : cases) {
        Scenario s;
        // With no whole cards and 200 partial bytes the file is not empty, so the missing counter
        // still counts as an error.
        const std::string records = Cards(c.records) + std::string(c.partialBytes, 'p');
        s.dir.Write("zapis.dat", records);
        if (c.counter) s.dir.Write("data.idx", c.counter);
        s.Type("typed<c-f10>").Type(kNo);
        EXPECT_EQ(AddErrorCode(s), c.code) << c.what;
        EXPECT_EQ(s.dir.Read("zapis.dat"), records) << c.what;
        // A refusal must not create the counter file either.
        EXPECT_EQ(s.dir.Exists("data.idx"), c.counter != nullptr) << c.what;
        if (c.counter) {
            EXPECT_EQ(s.dir.Read("data.idx"), c.counter) << c.what;
        }
    }
}

// Text typed at a UTF-8 terminal into the first field: every character with
// a code page 437 form is stored as that code; one without sounds the beep,
// stores nothing and leaves the cursor where it was.
TEST(AddRecord, TypedCharactersAreStoredInCodePage437OrBeep) {
    struct Case {
        const char* what;
        std::string typed;  // UTF-8
        std::vector<std::string> fields;
        // One B for each character refused, so two CJK letters give "BB".
        const char* sounds;
    };
    // Some literals are split after a hex escape because the escape takes in all the hex digits
    // that follow: "\xa4" joined to "a" would be read as one longer escape. "5€0" drops the euro
    // sign with one beep and stores "50".
    const Case cases[] = {
        {"ASCII", "Miller ~42", {"Miller ~42"}, ""},
        {"u umlaut", "Müller", {"M\x81ller"}, ""},
        {"e acute, n tilde",
         "José Peña",
         {"Jos\x82 Pe\xa4"
          "a"},
         ""},
        {"pound sign, sharp s",
         "£5 Straße",
         {"\x9c"
          "5 Stra\xe1"
          "e"},
         ""},
        {"euro sign", "5€0", {"50"}, "B"},
        {"CJK letters", "田中a", {"a"}, "BB"},
        {"o double acute", "Erdős", {"Erds"}, "B"},
        // Symbols drawn at control codes neither store nor act as those keys
        // (the note sits at 13, Enter's code).
        {"note and arrow", "a♪b→c", {"abc"}, "BB"},
    };
    for (const Case& c : cases) {
        Scenario s;
        // The characters under test go in through TypeAtTerminal, while the control keys use the
        // script notation of Type.
        s.TypeAtTerminal(c.typed).Type("<c-f10>").Type(kNo);
        EXPECT_TRUE(s.RunOperation(AddRecord)) << c.what;
        EXPECT_EQ(s.dir.Read("zapis.dat"), Card(c.fields)) << c.what;
        EXPECT_EQ(s.dir.Read("data.idx"), " 1 \r\n") << c.what;
        EXPECT_EQ(s.sounds(), c.sounds) << c.what;
    }
}

TEST(AddRecord, CounterAheadShowsTheGeneralMessageAndTheMenuReturns) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(2));
    s.dir.Write("data.idx", " 5 \r\n");
    s.Type("<down><enter>x");          // ADD RECORD, then the key that closes the problem box
    EXPECT_EQ(s.Run(), std::nullopt);  // the program did not end
    const auto& frames = s.backend.frames();
    // Guards the subtraction below: the size is unsigned, so with fewer than two frames it would
    // wrap round.
    ASSERT_GE(frames.size(), 2u);
    // The frame before the last shows the box; the x closes it, and the last frame is the menu
    // again.
    EXPECT_EQ(frames[frames.size() - 2].Text(19, 19, 46), kGeneralMessage);
    EXPECT_EQ(s.Row(10, 61, 16), "   FIND RECORD  ");
    EXPECT_EQ(s.dir.Read("zapis.dat"), Cards(2));
}

TEST(AddRecord, FullRecordFileOverflowsTheNumbering) {
    Scenario s;
    // resize_file needs an existing file, so an empty one is made first. It is then stretched to
    // the full size without building the cards.
    s.dir.Write("zapis.dat", "");
    std::filesystem::resize_file(s.dir.File("zapis.dat"),
                                 static_cast<std::uintmax_t>(kMaxRecordNumber) * kRecordSize);
    s.dir.Write("data.idx", " 32767 \r\n");
    s.Type("typed<c-f10>").Type(kNo);
    // Counter and file agree here, so this is not a bad record number: the number after the last
    // allowed one is what fails.
    EXPECT_EQ(AddErrorCode(s), code::kOverflow);
    EXPECT_EQ(MessageForCode(code::kOverflow), kGeneralMessage);
    EXPECT_EQ(std::filesystem::file_size(s.dir.File("zapis.dat")),
              static_cast<std::uintmax_t>(kMaxRecordNumber) * kRecordSize);
    EXPECT_EQ(s.dir.Read("data.idx"), " 32767 \r\n");
}

TEST(AddRecord, FormScreen) {
    Scenario s;
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type("<down><enter>");  // ADD RECORD; the script ends in the form
    s.Run();
    const Screen& sc = s.backend.frames().back();
    // Field i is on row 5 + i, with its title in columns 6 to 19 and its input from column 20. A
    // field of width 25 fills columns 20 to 44 on blue, and column 45 is grey again; checking both
    // cells pins the width exactly.
    for (int i = 1; i <= kFieldCount; ++i) {
        const int row = 5 + i;
        const int width = kFieldWidths[i - 1];
        EXPECT_EQ(sc.Text(row, 6, 14), Padded("TITLE " + std::to_string(i), 14)) << row;
        EXPECT_EQ(sc.at(row, 6).fg(), 0) << row;
        EXPECT_EQ(sc.at(row, 6).bg(), 7) << row;
        EXPECT_EQ(sc.Text(row, 20, width), std::string(width, ' ')) << row;
        EXPECT_EQ(sc.at(row, 20).bg(), 1) << row;
        EXPECT_EQ(sc.at(row, 19 + width).bg(), 1) << row;
        EXPECT_EQ(sc.at(row, 20 + width).bg(), 7) << row;
    }
    for (int row : {1, 5, 19, 24}) EXPECT_EQ(sc.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(sc.at(24, 80).bg(), 7);
    EXPECT_EQ(Plain(sc.RowText(25)), std::string(80, '%'));
    EXPECT_EQ(sc.at(25, 1).fg(), 2);
    EXPECT_EQ(sc.at(25, 1).bg(), 1);
}

}  // namespace
}  // namespace tabulon::test
