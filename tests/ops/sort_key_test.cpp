// The in-memory order behind SORT: every one of the 25 key bytes decides,
// whichever part of the key it falls in, and ties keep their order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/sort.hpp"

namespace tabulon {
namespace {

CardRecord WithKey(const std::string& key, int tag) {
    CardRecord r;
    r.SetField(2, key);
    r.SetField(1, std::to_string(tag));
    return r;
}

TEST(SortByName, EveryKeyByteDecides) {
    // Keys that differ at two neighbouring places, where the earlier one must
    // decide, around the places where a key is split for comparing.
    for (int place : {0, 6, 7, 8, 15, 16, 22, 23}) {
        std::string low(25, 'M'), high(25, 'M');
        low[place] = 'A';
        low[place + 1] = '\xE9';
        high[place] = '\xE9';  // above 127: compared unsigned
        high[place + 1] = 'A';
        std::vector<CardRecord> records{WithKey(high, 0), WithKey(low, 1), WithKey(high, 2),
                                        WithKey(low, 3)};
        SortByName(records);
        const std::vector<CardRecord> expected{WithKey(low, 1), WithKey(low, 3), WithKey(high, 0),
                                               WithKey(high, 2)};
        EXPECT_EQ(records, expected) << "differing at byte " << place;
    }
}

TEST(SortByName, LongCyclesMoveWholeRecords) {
    // Reverse order of many records: every record moves, along long cycles.
    std::vector<CardRecord> records;
    for (int i = 0; i < 1000; ++i) records.push_back(WithKey("K" + std::to_string(11000 - i), i));
    SortByName(records);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(records[i], WithKey("K" + std::to_string(10001 + i), 999 - i)) << i;
}

}  // namespace
}  // namespace tabulon
