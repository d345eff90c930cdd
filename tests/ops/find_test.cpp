// FIND RECORD: what counts as a match, and the MatchScreen,
// question and not-found screens.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/run_error.hpp"
#include "base/upper_case.hpp"
#include "ops/operations.hpp"
#include "store/card_match.hpp"
#include "support/card_files.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Fields left out or shorter than their width are filled with blanks by Card, which the trailing
// blank cases rely on; a plain CardRecord{} holds code 0 instead and does not match a blank.
CardRecord Record(const std::vector<std::string>& fields) {
    return RecordFromBytes(Card(fields));
}

TEST(RecordMatches, SearchTextsAgainstCards) {
    const std::string full25(25, 'X');
    const std::string full20(20, 'Q');
    // Every field filled to its width, so no fill blank anywhere.
    std::vector<std::string> noBlanks;
    for (int w : kFieldWidths) noBlanks.push_back(std::string(static_cast<std::size_t>(w), 'W'));
    std::vector<std::string> noBlanksButNote = noBlanks;
    // Index 12 is field 13, the note. It holds the only blanks on this card, so a search for one
    // blank must fail.
    noBlanksButNote[12] = "a note with blanks";

    struct Case {
        const char* what;
        std::string text;
        CardRecord record;
        bool found;
    };
    // The cards with neighbouring fields are built so that a search running over a field end would
    // give a wrong answer. Two full 25-wide fields put 50 X side by side, yet 26 must not be
    // found. 23 dashes and "AB" fill field 1 exactly, so "CD" in field 2 follows without a gap,
    // yet "ABCD" must not be found. Bytes 200 to 202 are the last three of field 10, so the blank
    // in "ANN " would have to be the first byte of field 11, which is a W.
    const Case cases[] = {
        {"upper case", "smith", Record({"SMITH"}), true},
        {"mixed case", "smith", Record({"", "Smith"}), true},
        {"inside a word", "smith", Record({"", "", "", "the blacksmith"}), true},
        {"in field 12", "smith", Record({"", "", "", "", "", "", "", "", "", "", "", "smith"}),
         true},
        {"lower e acute finds upper", "\x82", Record({"caf\x90"}), true},
        {"upper E acute finds lower", "\x90", Record({"caf\x82"}), true},
        {"only in the note", "secret",
         Record({"", "", "", "", "", "", "", "", "", "", "", "", "secret"}), false},
        {"trailing blank meets fill", "ANN ", Record({"Ann"}), true},
        {"trailing blank, field 10 full", "ANN ",
         RecordFromBytes(Card(noBlanks).replace(200, 3, "ANN")), false},
        {"one blank, fill blanks", " ", Record({"x"}), true},
        {"one blank, none in 1 to 12", " ", RecordFromBytes(Card(noBlanksButNote)), false},
        {"empty text", "", Record({}), true},
        {"empty text, zero record", "", CardRecord{}, true},
        {"blank is not code 0", " ", CardRecord{}, false},
        {"25 fits a 25-wide field", full25, Record({full25}), true},
        {"26 never fits", std::string(26, 'X'), Record({full25, full25}), false},
        {"21 only in 25-wide fields", std::string(21, 'Q'), Record({"", "", "", "", full20}),
         false},
        {"20 in a 20-wide field", full20, Record({"", "", "", "", full20}), true},
        {"spread over two fields", "ABCD", Record({std::string(23, '-') + "AB", "CD"}), false},
        {"end of one field", "AB", Record({std::string(23, '-') + "AB", "CD"}), true},
    };
    // RecordMatches takes a key already in upper case, so the text is folded here, while the card
    // keeps its mixed case for the search to fold.
    for (const auto& c : cases)
        EXPECT_EQ(RecordMatches(c.record, UpperCase(c.text)), c.found) << c.what;
}

// The search that skips along a card finds what folding every byte of
// every searched field first and looking in each finds: on cards of a few
// letters in both cases, national letters among them, with keys cut from
// the cards (across field ends too) and keys made up.
TEST(RecordMatches, SameAsFoldingEveryFieldFirst) {
    // The plain reference answer: each searched field is folded and looked at by itself, so a key
    // can neither match across a field end nor in the note.
    const auto folded = [](const CardRecord& r, const std::string& key) {
        for (int field = 1; field <= kSearchedFields; ++field)
            if (UpperCase(r.Field(field)).find(key) != std::string::npos) return true;
        return false;
    };
    // The Y can follow \x98 directly because it is no hex digit; a letter from a to f there would
    // be read as part of the escape.
    const std::string letters = "aAbB \x82\x90\x98Y";
    // A fixed seed gives the same cards and keys on each run, so the round number in a failure
    // message is enough to repeat it.
    std::mt19937 random(7);
    const auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(random() % static_cast<std::uint32_t>(n));
    };
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        CardRecord record;
        // About one byte in twenty becomes code 0, so zero bytes also turn up inside fields and in
        // keys cut from the card.
        for (std::uint8_t& b : record.bytes)
            b = pick(20) == 0 ? 0 : static_cast<std::uint8_t>(letters[pick(letters.size())]);
        std::string key;
        // Even rounds cut 1 to 27 bytes from anywhere in the card, so some keys are longer than a
        // 25-wide field. Near the card's end substr gives fewer bytes, but at least one, as the
        // start is below kRecordSize. Odd rounds make up 1 to 4 letters, which may or may not be
        // on the card.
        if (round % 2 == 0) {
            const std::size_t at = pick(kRecordSize);
            const std::size_t length = 1 + pick(27);
            const std::string all(record.bytes.begin(), record.bytes.end());
            key = UpperCase(all.substr(at, length));
        } else {
            for (std::size_t n = 1 + pick(4); n > 0; --n) key += letters[pick(letters.size())];
            key = UpperCase(key);
        }
        const bool expected = folded(record, key);
        found += expected ? 1 : 0;
        // The one-call form and the CardSearch object must both agree with the reference.
        ASSERT_EQ(RecordMatches(record, key), expected) << "round " << round;
        ASSERT_EQ(CardSearch(key).Matches(record), expected) << "round " << round;
    }
    EXPECT_GT(found, 300);  // both ways are tried often
    EXPECT_LT(found, 2700);
}

// Three cards under numbered titles; card 2 has a note.
void ThreeCards(Scenario& s) {
    // No data.idx is written here, yet the match box must still show 3 as the total.
    std::string cards =
        Card({"FIRST 1", "Adams"}) +
        Card({"FIRST 2", "Baker", "", "", "", "", "", "", "", "", "", "", "note of two"}) +
        Card({"FIRST 3", "Clark"});
    s.dir.Write("zapis.dat", cards);
    s.dir.Write("setdata.dat", NumberedTitles());
}

TEST(FindRecord, MatchScreenCellsAndCounter) {
    Scenario s;
    ThreeCards(s);
    s.Type("bak<enter>");
    EXPECT_FALSE(s.RunOperation(FindRecord));  // waiting at the question
    const Screen& sc = s.backend.frames().back();

    // Plain turns the box and background characters into ASCII, so that the expected rows can be
    // written as text.
    EXPECT_EQ(Plain(sc.Text(2, 5, 72)), "+" + std::string(70, '=') + "+");
    EXPECT_EQ(Plain(sc.Text(3, 1, 80)),
              "%%%%|         Enter search string: bak" + std::string(37, ' ') + "|%%%%");
    EXPECT_EQ(Plain(sc.Text(5, 1, 80)), std::string(80, '%'));
    EXPECT_EQ(Plain(sc.Text(6, 6, 70)),
              "+" + std::string(53, '=') + "[ 2 / 3 ]" + std::string(6, '=') + "+");
    // The value starts at column 23 and is 25 wide: "FIRST 2" takes 7, which leaves 18 blanks, and
    // 27 more reach the border at column 75.
    EXPECT_EQ(Plain(sc.Text(7, 6, 70)),
              "|  TITLE 1       FIRST 2" + std::string(18 + 27, ' ') + "|");
    EXPECT_EQ(sc.Text(8, 23, 25), Padded("Baker", 25));
    // Row 10 held "Searching..."; the box interior is blank again.
    EXPECT_EQ(Plain(sc.Text(10, 6, 70)), "|  TITLE 4" + std::string(59, ' ') + "|");
    EXPECT_EQ(sc.Text(19, 23, 50), Padded("note of two", 50));
    EXPECT_EQ(Plain(sc.Text(20, 6, 70)), "+" + std::string(68, '=') + "+");
    EXPECT_EQ(sc.Text(22, 29, 22), "Find next match (Y/N)?");
    EXPECT_EQ(Plain(sc.RowText(25)), std::string(80, '%'));

    EXPECT_EQ(sc.at(7, 9).fg(), 0);  // titles black, values red, on grey
    EXPECT_EQ(sc.at(7, 9).bg(), 7);
    EXPECT_EQ(sc.at(7, 23).fg(), 4);
    // The note is 50 wide, from column 23 to 72, so red must end at 72 and column 73 is back to
    // black.
    EXPECT_EQ(sc.at(19, 72).fg(), 4);
    EXPECT_EQ(sc.at(19, 73).fg(), 0);
    EXPECT_EQ(sc.at(22, 29).fg(), 4);
    EXPECT_EQ(sc.at(22, 29).bg(), 7);
    EXPECT_EQ(sc.at(1, 1).fg(), 2);
    EXPECT_EQ(sc.at(1, 1).bg(), 1);
    EXPECT_FALSE(sc.cursor().visible);
    EXPECT_EQ(s.sounds(), "");
}

TEST(FindRecord, QuestionTakesOnlyYOrN) {
    Scenario s;
    ThreeCards(s);
    // The empty text matches every card, from the first.
    s.Type("<enter>x<esc><enter><f1><up>y").Type("n");
    EXPECT_TRUE(s.RunOperation(FindRecord));
    // One sound for each refused key: x, Esc, Enter, F1 and Up. The y and n that follow are
    // silent.
    EXPECT_EQ(s.sounds(), "AAAAA");
    // The refused keys did not move the search: the single y took it from card 1 to card 2.
    EXPECT_EQ(Plain(s.screen().Text(6, 60, 9)), "[ 2 / 3 ]");
    EXPECT_FALSE(s.store.IsOpen(Slot::Records));
    EXPECT_EQ(s.backend.keysLeft(), 0u);
}

TEST(FindRecord, NotFoundAfterTheLastMatch) {
    Scenario s;
    ThreeCards(s);
    // Card 3 is the last, so the Y finds nothing more and brings up the message, which F5 then
    // dismisses. The capital Y counts as a yes.
    s.Type("CLARK<enter>Y<f5>");
    EXPECT_TRUE(s.RunOperation(FindRecord));
    const Screen& sc = s.backend.frames().back();
    EXPECT_EQ(sc.Text(24, 25, 31), "MATCH NOT FOUND. Press any key.");
    EXPECT_EQ(sc.at(24, 25).fg(), 4);
    // The message is 31 characters from column 25, so column 55 is its last and must still have
    // the grey background.
    EXPECT_EQ(sc.at(24, 55).bg(), 7);
    EXPECT_EQ(sc.Text(8, 23, 5), "Clark");  // the last match stays
    EXPECT_EQ(s.sounds(), "A");
    EXPECT_FALSE(s.store.IsOpen(Slot::Records));
    EXPECT_EQ(s.dir.Read("zapis.dat").size(), 3u * kRecordSize);  // nothing written
}

TEST(FindRecord, NoRecordsGoesStraightToNotFound) {
    Scenario s;
    s.Type("anything<enter><enter>");
    EXPECT_TRUE(s.RunOperation(FindRecord));
    const Screen& sc = s.backend.frames().back();
    EXPECT_EQ(sc.Text(3, 15, 29), "Enter search string: anything");
    // No match box was drawn over row 10, so the text shown during the search is still there.
    EXPECT_EQ(sc.Text(10, 35, 12), "Searching...");
    EXPECT_EQ(sc.Text(24, 25, 31), "MATCH NOT FOUND. Press any key.");
    EXPECT_EQ(s.sounds(), "A");
    // FIND in an empty directory creates the record file.
    EXPECT_TRUE(s.dir.Exists("zapis.dat"));
}

TEST(FindRecord, CardsPastTheLastRecordNumberAreAnOverflowNotANotFound) {
    Scenario s;
    // Blank cards take up every valid record number, so the matching card lies one past the last
    // and the search has to step beyond the limit to reach it.
    s.dir.Write("zapis.dat",
                std::string(std::size_t{kMaxRecordNumber} * kRecordSize, ' ') + Card({"NEEDLE"}));
    s.Type("needle<enter>");
    EXPECT_EQ(RaisedCode([&] { s.RunOperation(FindRecord); }), code::kOverflow);
    // Row 24 still shows the background pattern, so the not-found message was not drawn before the
    // error was raised.
    EXPECT_EQ(s.screen().Text(24, 25, 5), std::string(5, static_cast<char>(177)));
}

TEST(FindRecord, PartialLastRecordCountsFrom142Bytes) {
    for (int tail : {141, 142}) {
        Scenario s;
        ThreeCards(s);
        // This replaces the three cards but keeps their titles: two whole cards, then only the
        // first 141 or 142 bytes of a third.
        s.dir.Write("zapis.dat", Cards(2) + Card({"PARTIAL"}).substr(0, tail));
        // One script serves both lengths: with 142 bytes the n answers the question, with 141 it
        // dismisses the not-found message. The result of RunOperation is therefore not checked,
        // only the last frame.
        s.Type("partial<enter>n<enter>");
        s.RunOperation(FindRecord);
        const Screen& sc = s.backend.frames().back();
        if (tail == 142) {
            EXPECT_EQ(Plain(sc.Text(6, 60, 9)), "[ 3 / 2 ]");  // counter rounded down
            EXPECT_EQ(sc.Text(7, 23, 7), "PARTIAL");
            EXPECT_EQ(Plain(sc.Text(19, 23, 50)), std::string(50, '_'));  // the missing tail
        } else {
            EXPECT_EQ(sc.Text(24, 25, 31), "MATCH NOT FOUND. Press any key.");
        }
    }
}

}  // namespace
}  // namespace tabulon::test
