// A delete in the record view cut short: a crash at any file system call
// leaves the old cards or the new ones, with a counter never ahead of them,
// and ADD then stores its card after the last one.

#include <gtest/gtest.h>

#include <string>

#include "fault_program.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kDeleteCard2 = "<down><down><enter><down><enter>dy<esc>";
constexpr const char* kAddBob = "<down><enter>Jones<enter>Bob<c-f10>n";

TEST(DeleteCard, ACrashAtAnyCallLeavesOldOrNewCardsWhereAddWorks) {
    const std::string before = Cards(3);
    const std::string after = std::string(before).erase(kRecordSize, kRecordSize);
    const std::string bob = Card({"Jones", "Bob"});
    bool oldSeen = false, newSeen = false, behindSeen = false;
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 300) << "the delete never ends";
        FaultyProgram first;
        first.dir.Write("zapis.dat", before);
        first.dir.Write("data.idx", CounterFile(3));
        first.dir.Write("setdata.dat", NumberedTitles());
        first.fs.CrashAt(k);
        first.Run(kDeleteCard2);
        const bool crashed = first.fs.crashed();
        const std::string where = "crash at call " + std::to_string(k);

        const std::string records = first.dir.Read("zapis.dat");
        ASSERT_TRUE(records == before || records == after) << where;
        oldSeen = oldSeen || records == before;
        newSeen = newSeen || records == after;
        const std::string counter = first.dir.Read("data.idx");
        const std::size_t cards = records.size() / kRecordSize;
        // The counter never ahead: the one of the cards there, or the new
        // one beside the old cards.
        EXPECT_TRUE(counter == CounterFile(cards) || (cards == 3 && counter == CounterFile(2)))
            << where << ": " << counter;
        behindSeen = behindSeen || (cards == 3 && counter == CounterFile(2));
        EXPECT_EQ(first.dir.Read("setdata.dat"), NumberedTitles()) << where;

        FaultyProgram second(first.dir.fd());
        second.Run(kAddBob);
        EXPECT_EQ(second.ProblemMessage(), "") << where;
        EXPECT_TRUE(second.MenuShown()) << where;
        EXPECT_EQ(first.dir.Read("zapis.dat"), records + bob) << where;
        EXPECT_EQ(first.dir.Read("data.idx"), CounterFile(cards + 1)) << where;
        if (!crashed) break;  // the delete ran to its end
    }
    // The counter goes first, so some crash leaves it behind the old cards.
    EXPECT_TRUE(oldSeen && newSeen && behindSeen);
}

}  // namespace
}  // namespace tabulon::test
