// The in-memory order behind SORT: every one of the 25 key bytes decides,
// whichever part of the key it falls in, ties keep their order on every road
// through the sort (already in order, in reverse, and the general one), and
// the records are moved whole.

#include "ops/sort_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "store/card_record.hpp"

namespace tabulon {
namespace {

CardRecord WithKey(const std::string& key, int tag) {
    CardRecord r;
    r.SetField(2, key);
    r.SetField(1, std::to_string(tag));
    return r;
}

std::span<std::uint8_t> Bytes(std::vector<CardRecord>& records) {
    return {records.front().bytes.data(), records.size() * kRecordSize};
}

// The records sorted the way SORT does it, handed over `run` records at a time.
std::vector<CardRecord> Sorted(std::vector<CardRecord> records, std::size_t run = 512) {
    if (records.empty()) return records;
    NameOrder order(records.size());
    const std::span<std::uint8_t> bytes = Bytes(records);
    for (std::size_t at = 0; at < bytes.size(); at += run * kRecordSize)
        order.Add(bytes.subspan(at, std::min(run * kRecordSize, bytes.size() - at)));
    PutInOrder(bytes, order.Places());
    return records;
}

// The plain definition: a stable sort on the 25 key bytes as unsigned bytes.
std::vector<CardRecord> Expected(std::vector<CardRecord> records) {
    std::stable_sort(records.begin(), records.end(), [](const CardRecord& a, const CardRecord& b) {
        return std::memcmp(a.bytes.data() + 25, b.bytes.data() + 25, 25) < 0;
    });
    return records;
}

TEST(SortOrder, EveryKeyByteDecides) {
    // Keys that differ at two neighbouring places, where the earlier one must
    // decide, around the places where a key is split into words.
    for (int place : {0, 6, 7, 8, 15, 16, 22, 23}) {
        std::string low(25, 'M'), high(25, 'M');
        low[place] = 'A';
        low[place + 1] = '\xE9';
        high[place] = '\xE9';  // above 127: compared unsigned
        high[place + 1] = 'A';
        const std::vector<CardRecord> expected{WithKey(low, 1), WithKey(low, 3), WithKey(high, 0),
                                               WithKey(high, 2)};
        EXPECT_EQ(Sorted({WithKey(high, 0), WithKey(low, 1), WithKey(high, 2), WithKey(low, 3)}),
                  expected)
            << "differing at byte " << place;
    }
    // The last byte alone, and a byte more than eight past the first that
    // differs, among keys that agree on those eight.
    std::string a(25, 'K'), b(25, 'K'), c(25, 'K');
    a[24] = 'A';
    b[0] = 'A';
    b[20] = 'Z';
    c[0] = 'A';
    c[20] = 'B';
    EXPECT_EQ(
        Sorted({WithKey(a, 0), WithKey(b, 1), WithKey(c, 2), WithKey(std::string(25, 'K'), 3)}),
        (std::vector{WithKey(c, 2), WithKey(b, 1), WithKey(a, 0),
                     WithKey(std::string(25, 'K'), 3)}));
}

TEST(SortOrder, TiesKeepTheirOrderOnEveryRoad) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"in order, with ties", {"A", "B", "B", "C"}},
        {"in reverse, with ties", {"C", "B", "B", "A"}},
        {"in reverse but for the last two", {"D", "C", "A", "B"}},
        {"all equal", {"S", "S", "S", "S", "S"}},
        {"ties far apart", {"B", "A", "C", "A", "B", "A"}},
    };
    for (const Case& c : cases) {
        std::vector<CardRecord> records;
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            records.push_back(WithKey(c.keys[i], static_cast<int>(i)));
        EXPECT_EQ(Sorted(records), Expected(records)) << c.what;
    }
}

TEST(SortOrder, SameAsAStableSortOnRandomFiles) {
    std::mt19937 rng(1312);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Few distinct key bytes and a shared lead of any length, so that ties,
    // code 0, high codes and every length of common prefix meet.
    const std::string alphabet{' ', 'A', 'a', 'Z', '1', '\x82', '\xFF', '\0'};
    for (int file = 0; file < 200; ++file) {
        const int lead = pick(26), letters = 1 + pick(8);
        std::vector<CardRecord> records(static_cast<std::size_t>(1 + pick(400)));
        for (std::size_t i = 0; i < records.size(); ++i) {
            std::string key(static_cast<std::size_t>(lead), 'P');
            for (int k = pick(26 - lead); k > 0; --k) key += alphabet[pick(letters)];
            records[i] = WithKey(key, static_cast<int>(i));
            records[i].SetField(13, std::to_string(pick(1000)));
        }
        EXPECT_EQ(Sorted(records, static_cast<std::size_t>(1 + pick(50))), Expected(records))
            << "file " << file << ", lead " << lead << ", letters " << letters;
    }
}

TEST(SortOrder, CyclesOfEveryLengthMoveWholeRecords) {
    // A rotation is one cycle through every record; a shuffle has cycles of
    // many lengths. Every field comes along with its key.
    for (const char* how : {"rotated", "shuffled"}) {
        std::vector<int> keys(5000);
        std::iota(keys.begin(), keys.end(), 0);
        if (std::string(how) == "rotated")
            std::rotate(keys.begin(), keys.begin() + 1, keys.end());
        else
            std::shuffle(keys.begin(), keys.end(), std::mt19937(99));
        std::vector<CardRecord> records;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string k = std::to_string(100000 + keys[i]);
            records.push_back(WithKey("K" + k, static_cast<int>(i)));
            records.back().SetField(13, "note " + k);
        }
        const std::vector<CardRecord> sorted = Sorted(records);
        ASSERT_EQ(sorted.size(), keys.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const std::string k = std::to_string(100000 + static_cast<int>(i));
            ASSERT_EQ(sorted[i].Field(2).substr(0, 7), "K" + k) << how << " " << i;
            ASSERT_EQ(sorted[i].Field(13).substr(0, 11), "note " + k) << how << " " << i;
        }
    }
}

}  // namespace
}  // namespace tabulon
