#include "ops/sort_order.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "store/card_record.hpp"

namespace tabulon {
namespace {

constexpr int kKeyOffset = CardRecord::Offset(2);
constexpr int kKeyWidth = CardRecord::Width(2);
static_assert(kKeyWidth == 3 * 8 + 1, "the key is three words and one byte");

using Key = std::array<std::uint64_t, 4>;

std::uint64_t BigEndianWord(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// How many bytes from the first every key shares.
int SharedBytes(const std::vector<Key>& keys) {
    std::uint64_t differ[4] = {};
    for (const Key& k : keys) {
        for (int w = 0; w < 3; ++w) differ[w] |= k[w] ^ keys[0][w];
        differ[3] |= (k[3] ^ keys[0][3]) >> 32 << 56;
    }
    for (int w = 0; w < 4; ++w)
        if (differ[w] != 0) return 8 * w + __builtin_clzll(differ[w]) / 8;
    return kKeyWidth;
}

// The eight key bytes from `from` on, as one number (bytes past the key as 0).
std::uint64_t Window(const Key& k, int from) {
    const std::uint64_t words[5] = {k[0], k[1], k[2], k[3] >> 32 << 56, 0};
    const int w = from / 8, shift = 8 * (from % 8);
    return shift == 0 ? words[w] : words[w] << shift | words[w + 1] >> (64 - shift);
}

struct Item {
    std::uint64_t window;
    std::uint32_t place;
};

// Sorts items by window, keeping the order of equal ones: a digit of 11 bits
// at a time from the lowest, passing over digits that no two items differ in.
void SortByWindow(std::vector<Item>& items) {
    constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    std::vector<std::array<std::uint32_t, 1u << kBits>> size(kDigits);
    for (const Item& item : items)
        for (int d = 0; d < kDigits; ++d) ++size[d][item.window >> (kBits * d) & kMask];
    std::vector<Item> spare(items.size());
    for (int d = 0; d < kDigits; ++d) {
        const int shift = kBits * d;
        if (size[d][items[0].window >> shift & kMask] == items.size()) continue;
        std::uint32_t next[1u << kBits];
        std::uint32_t total = 0;
        for (std::size_t b = 0; b < size[d].size(); ++b) {
            next[b] = total;
            total += size[d][b];
        }
        for (const Item& item : items) spare[next[item.window >> shift & kMask]++] = item;
        items.swap(spare);
    }
}

}  // namespace

NameOrder::NameOrder(std::size_t count) {
    keys_.reserve(count);
}

void NameOrder::Add(std::span<const std::uint8_t> records) {
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        const std::uint8_t* key = records.data() + at + kKeyOffset;
        const Key k{BigEndianWord(key), BigEndianWord(key + 8), BigEndianWord(key + 16),
                    std::uint64_t{key[24]} << 32 | keys_.size()};
        // The places rise, so equal names count as ascending, never as descending.
        if (!keys_.empty()) {
            ascending_ = ascending_ && keys_.back() < k;
            descending_ = descending_ && k < keys_.back();
        }
        keys_.push_back(k);
    }
}

std::vector<std::uint32_t> NameOrder::Places() {
    const std::size_t count = keys_.size();
    std::vector<std::uint32_t> places(count);
    if (ascending_) {
        std::iota(places.begin(), places.end(), 0u);
    } else if (descending_) {  // no two names equal: the reverse order is the sorted one
        for (std::size_t i = 0; i < count; ++i)
            places[i] = static_cast<std::uint32_t>(count - 1 - i);
    } else {
        // Sorted by the eight bytes after those every key shares, which for
        // most files tell every name apart; names that agree in all eight
        // are then sorted among themselves by their whole keys.
        const int shared = SharedBytes(keys_);
        std::vector<Item> items(count);
        for (std::size_t i = 0; i < count; ++i)
            items[i] = {Window(keys_[i], shared), static_cast<std::uint32_t>(i)};
        SortByWindow(items);
        if (shared + 8 < kKeyWidth) {
            auto byKey = [this](const Item& a, const Item& b) {
                return keys_[a.place] < keys_[b.place];
            };
            for (std::size_t i = 0, j; i < count; i = j) {
                for (j = i + 1; j < count && items[j].window == items[i].window;) ++j;
                if (j - i > 1) std::sort(items.begin() + i, items.begin() + j, byKey);
            }
        }
        for (std::size_t i = 0; i < count; ++i) places[i] = items[i].place;
    }
    return places;
}

void PutInOrder(std::span<std::uint8_t> records, std::vector<std::uint32_t> places) {
    // Moved cycle by cycle, so no second copy of the file is made; a slot
    // that has been filled is marked by places[i] == i. The cycles jump about
    // the file, so the record a few steps ahead on the cycle is fetched early.
    constexpr int kAhead = 8;
    std::uint8_t* base = records.data();
    auto at = [base](std::size_t i) { return base + i * kRecordSize; };
    std::uint8_t first[kRecordSize];
    for (std::size_t start = 0; start < places.size(); ++start) {
        if (places[start] == start) continue;
        std::memcpy(first, at(start), kRecordSize);
        std::size_t ahead = start;
        for (int k = 0; k < kAhead && places[ahead] != start; ++k) ahead = places[ahead];
        std::size_t to = start;
        for (;;) {
            const std::size_t from = places[to];
            places[to] = static_cast<std::uint32_t>(to);
            if (from == start) break;
            if (places[ahead] != start) {
                ahead = places[ahead];
                for (int line = 0; line < kRecordSize; line += 64)
                    __builtin_prefetch(at(ahead) + line);
                __builtin_prefetch(at(ahead) + kRecordSize - 1);
            }
            std::memcpy(at(to), at(from), kRecordSize);
            to = from;
        }
        std::memcpy(at(to), first, kRecordSize);
    }
}

}  // namespace tabulon
