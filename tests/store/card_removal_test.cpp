// Cards removed from the card files: which go, what the record file and the
// counter become, and what is refused, with the file and why.

#include "store/card_removal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/counter_text.hpp"
#include "support/raised_code.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

using test::Raised;

// n cards, card i all of the letter 'a' + i - 1.
std::string Cards(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += std::string(kRecordSize, static_cast<char>('a' + i - 1));
    return out;
}

// Each case runs in its own directory and compares the files byte for byte. As every card has its
// own letter, the bytes left show which cards went and that the rest kept their order.
TEST(CardRemoval, TheCardsAfterMoveUpAndTheCounterFollows) {
    struct Case {
        const char* what;
        std::string records;
        std::int16_t counter;
        std::vector<int> numbers;
        std::string recordsAfter;
        std::int16_t counterAfter;
    };
    // More than half of a 283-byte card, so rounding to the nearest would count it as a card, and
    // rounding down does not.
    const std::string partial(150, 'p');
    // The counter drops by one for each distinct card removed that it had counted. With {4, 1, 4}
    // cards 1 and 4 go, and 4 becomes 2. With five cards and a counter of 2, removing 1, 4 and 5
    // takes off only card 1, which leaves 1.
    const Case cases[] = {
        {"one in the middle", Cards(4), 4, {2}, Cards(1) + Cards(4).substr(2 * kRecordSize), 3},
        {"given in any order, twice", Cards(4), 4, {4, 1, 4}, Cards(3).substr(kRecordSize), 2},
        {"all of them", Cards(3), 3, {1, 2, 3}, "", 0},
        {"a counter behind: those after it do not count",
         Cards(5),
         2,
         {1, 4, 5},
         Cards(3).substr(kRecordSize),
         1},
        {"a partial last card stays last",
         Cards(3) + partial,
         3,
         {1},
         Cards(3).substr(kRecordSize) + partial,
         2},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        d.Write(kRecordFile, c.records);
        d.Write(kCounterFile, CounterLine(c.counter));
        // The titles are no part of a removal and must come through unchanged.
        d.Write(kTitleFile, std::string(kTitlesSize, 't'));
        CardStore store(d.fd());
        const CardRemoval removal = RemoveCards(store, c.numbers);
        EXPECT_EQ(d.Read(kRecordFile), c.recordsAfter) << c.what;
        EXPECT_EQ(d.Read(kCounterFile), CounterLine(c.counterAfter)) << c.what;
        EXPECT_EQ(removal.counter, c.counterAfter) << c.what;
        // Whole cards only: in the partial case 2 * 283 + 150 = 716 bytes are left, which counts
        // as 2.
        EXPECT_EQ(removal.left, CountRoundedDown(static_cast<std::int64_t>(c.recordsAfter.size())))
            << c.what;
        EXPECT_EQ(d.Read(kTitleFile), std::string(kTitlesSize, 't')) << c.what;
        EXPECT_FALSE(d.Exists(std::string(kRecordFile) + ".new")) << c.what;
    }
}

// What ADD RECORD would refuse beside the cards, and numbers that are no
// whole card, refuse the whole removal; nothing changes.
TEST(CardRemoval, RefusalsNameTheFileAndChangeNothing) {
    struct Case {
        const char* what;
        std::string records;
        // No value means that the counter file is not there at all; an empty string means a file
        // of no bytes. The two are refused with different codes.
        std::optional<std::string> counter;
        std::vector<int> numbers;
        int code;
        std::string message;
    };
    // One bad number refuses the good ones with it: {2, 4} of three cards leaves card 2 in place.
    // With no cards at all, the missing counter is not what is reported, but the card number. The
    // 200 bytes after card 3 would round up to a fourth card, yet card 4 is refused.
    const Case cases[] = {
        {"past the last card",
         Cards(3),
         CounterLine(3),
         {2, 4},
         code::kBadRecordNumber,
         "zapis.dat: holds 3 cards: there is no card 4"},
        {"no cards at all",
         "",
         std::nullopt,
         {1},
         code::kBadRecordNumber,
         "zapis.dat: holds no cards: there is no card 1"},
        {"only a partial card",
         Cards(3) + std::string(200, 'p'),
         CounterLine(3),
         {4},
         code::kBadRecordNumber,
         "zapis.dat: holds 3 cards: there is no card 4"},
        {"card 0", Cards(3), CounterLine(3), {0}, code::kBadRecordNumber, "there is no card 0"},
        {"the counter missing",
         Cards(3),
         std::nullopt,
         {1},
         code::kFileNotFound,
         "data.idx: missing beside the cards in zapis.dat"},
        {"the counter empty", Cards(3), "", {1}, code::kInputPastEnd, "data.idx: empty"},
        {"the counter not a number",
         Cards(3),
         "three\r\n",
         {1},
         code::kTypeMismatch,
         "data.idx: does not hold a card number"},
        {"the counter ahead",
         Cards(3),
         CounterLine(5),
         {1},
         code::kBadRecordNumber,
         "data.idx: counts 5 cards added, more than the 3 in zapis.dat"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        d.Write(kRecordFile, c.records);
        if (c.counter) d.Write(kCounterFile, *c.counter);
        CardStore store(d.fd());
        const auto error = Raised([&] { RemoveCards(store, c.numbers); });
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
        // Looks for a part of the message, so a case may give only the words that matter to it.
        EXPECT_NE(std::string(error->what()).find(c.message), std::string::npos)
            << c.what << ": " << error->what();
        EXPECT_EQ(d.Read(kRecordFile), c.records) << c.what;
        // A missing file and an empty one both compare as "" in the next check, so only this one
        // shows that a missing counter was not created.
        EXPECT_EQ(d.Exists(kCounterFile), c.counter.has_value()) << c.what;
        EXPECT_EQ(d.Read(kCounterFile), c.counter.value_or("")) << c.what;
    }
}

// While SORT's work file holds the only copy of the cards, nothing is
// removed: the record file is empty, and the cards are to come back first.
TEST(CardRemoval, BesideTheOnlyCopyOfAnInterruptedSortNothingGoes) {
    test::TempDir d;
    d.Write(kRecordFile, "");
    d.Write(kWorkFile, Cards(3));
    // The counter is ahead of the empty record file and card 1 is not in it, so this removal could
    // be refused for other reasons too. That is why the test checks the message and not just that
    // something was raised.
    d.Write(kCounterFile, CounterLine(3));
    CardStore store(d.fd());
    const auto error = Raised([&] { RemoveCards(store, {1}); });
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->what()).find("temp.dat: holds the cards of an interrupted SORT"),
              std::string::npos)
        << error->what();
    EXPECT_EQ(d.Read(kWorkFile), Cards(3));
}

}  // namespace
}  // namespace tabulon
