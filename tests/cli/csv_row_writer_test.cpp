#include "cli/csv_row_writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cli/card_byte_masks.hpp"
#include "cli/card_csv.hpp"
#include "cli/export_rows.hpp"
#include "cli/wide_csv_values.hpp"

namespace tabulon::cli {
namespace {

CardRecord Blank() {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, "");
    return card;
}

// Field k's bytes from `value` on, the rest of the field as it was.
void Put(CardRecord& card, int k, std::string_view value) {
    value.copy(reinterpret_cast<char*>(card.bytes.data()) + CardRecord::Offset(k),
               std::min<std::size_t>(value.size(), static_cast<std::size_t>(CardRecord::Width(k))));
}

CardRecord CardOf(std::initializer_list<std::pair<int, std::string>> fields) {
    CardRecord card = Blank();
    for (const auto& [k, v] : fields) Put(card, k, v);
    return card;
}

struct Layout {
    char delimiter;
    std::vector<int> fields;
    bool numbers;
};

// Each way this processor has: the portable one, and its wide vectors.
std::vector<VectorWay> Ways() {
    std::vector<VectorWay> ways{VectorWay::Portable};
    if (HasWideVectors()) ways.push_back(VectorWay::Best);
    return ways;
}

// The writer's rows of the cards, each way, and the rows export made before
// it, one value at a time. Each row is written into exactly the room the
// writer asks for, so that a write past it is caught.
void ExpectSameRows(const std::vector<CardRecord>& cards, const Layout& layout) {
    TransferOptions options;
    options.delimiter = layout.delimiter;
    options.numbers = layout.numbers;
    ASSERT_TRUE(CsvRowWriter::Fits(options));
    ExportRows rows(options, layout.fields);
    for (const VectorWay way : Ways()) {
        const CsvRowWriter writer(layout.delimiter, layout.fields, layout.numbers, way);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const int number = static_cast<int>(i) * 997 + 1;  // digits of every kind
            std::string expected;
            rows.Card(expected, cards[i], number);
            std::vector<char> buffer(writer.RowRoom());
            char* end = writer.Write(buffer.data(), cards[i], number);
            ASSERT_EQ(std::string(buffer.data(), end), expected)
                << "card " << i << ", delimiter " << int(layout.delimiter) << ", way " << int(way);
        }
    }
}

const Layout kLayouts[] = {
    {',', {kAllFields.begin(), kAllFields.end()}, false},
    {';', {kAllFields.begin(), kAllFields.end()}, false},
    {'\t', {kAllFields.begin(), kAllFields.end()}, true},
    {' ', {kAllFields.begin(), kAllFields.end()}, false},  // code 0 is written as a blank
    {'a', {kAllFields.begin(), kAllFields.end()}, false},
    {'1', {13, 1, 10}, true},  // a number that holds the delimiter is quoted
    {',', {2}, false},
    {',', {13}, true},
    {',', {10, 10, 12}, false},
};

// The cards that find a writer's faults: every code, values full to their
// width, fill inside and at the ends, a quote or the delimiter anywhere.
std::vector<CardRecord> TableOfCards() {
    std::vector<CardRecord> cards;
    cards.push_back(CardRecord{});  // never written: code 0 throughout
    cards.push_back(Blank());
    for (int code = 0; code < 256; ++code) {  // each code alone, first, inside and last
        const auto c = static_cast<char>(code);
        CardRecord card = Blank();
        for (int k = 1; k <= kFieldCount; ++k) {
            const auto w = static_cast<std::size_t>(CardRecord::Width(k));
            std::string v(w, 'x');
            v[0] = c;
            v[w / 2] = c;
            v[w - 1] = c;
            Put(card, k, k % 3 == 0 ? std::string(1, c) : k % 3 == 1 ? v : v.substr(0, w - 1));
        }
        cards.push_back(card);
    }
    CardRecord full;  // every value full to its width, every code somewhere
    for (int i = 0; i < kRecordSize; ++i) full.bytes[i] = static_cast<std::uint8_t>(1 + i % 255);
    cards.push_back(full);
    for (const char stop : {'"', ',', ';', '\t', ' ', 'a', '1'}) {
        const std::string s(1, stop);
        cards.push_back(CardOf({{1, s + "abcdefghijkl"},
                                {2, "abcdefghijk" + s + "lmnop"},
                                {4, "abcdefghijklmnopqrstuvwx" + s},
                                {13, std::string(49, 'q') + s},
                                {10, s + s + s}}));
    }
    cards.push_back(CardOf({{1, "\"\"\"\"\"\"\"\"\"\""}, {13, std::string(50, '"')}}));
    CardRecord fill = Blank();  // blanks and code 0 inside values and at their ends
    Put(fill, 1, std::string("a\0 b \0", 6));
    Put(fill, 2, std::string("\0\0\0x", 4));
    Put(fill, 13, std::string("  \0 end") + std::string(40, '\0'));
    cards.push_back(fill);
    cards.push_back(CardOf({{13, std::string(50, 'z')}}));  // the card's last byte kept
    cards.push_back(CardOf({{13, std::string(49, 'z') + "\x82"}}));
    return cards;
}

TEST(CsvRowWriter, SameRowsAsOneValueAtATime) {
    const std::vector<CardRecord> cards = TableOfCards();
    for (const Layout& layout : kLayouts) ExpectSameRows(cards, layout);
}

// Cards of random bytes, most of them those that matter: fill, plain
// letters, quotes, delimiters and codes beyond ASCII, in runs.
std::vector<CardRecord> RandomCards(int count) {
    std::mt19937 random(20240611);
    const char kCommon[] = "  \0\0\"\",,;;\t\t11aaxyz\x82\xFF\x01\x7F";
    const std::string common(kCommon, sizeof kCommon - 1);
    std::vector<CardRecord> cards(static_cast<std::size_t>(count));
    for (CardRecord& card : cards) {
        const int kind = static_cast<int>(random() % 4);
        for (std::uint8_t& b : card.bytes) {
            const auto r = random();
            b = kind == 0 || r % 4 == 0
                    ? static_cast<std::uint8_t>(r >> 8)
                    : static_cast<std::uint8_t>(common[(r >> 8) % common.size()]);
        }
        for (int k = 1; k <= kFieldCount; ++k) {  // most values end in fill
            const auto w = static_cast<std::size_t>(CardRecord::Width(k));
            const std::size_t kept = random() % (w + 1);
            for (std::size_t i = kept; i < w; ++i)
                card.bytes[static_cast<std::size_t>(CardRecord::Offset(k)) + i] =
                    random() % 2 ? ' ' : 0;
        }
    }
    return cards;
}

TEST(CsvRowWriter, SameRowsForRandomCards) {
    const std::vector<CardRecord> cards = RandomCards(4000);
    for (const Layout& layout : kLayouts) ExpectSameRows(cards, layout);
}

// The sixteen-byte and the eight-byte sorting of a card's bytes agree, so
// that a processor without the former writes the same rows.
TEST(CardByteMasks, WordsAndChunksAgree) {
    std::vector<CardRecord> cards = RandomCards(2000);
    const std::vector<CardRecord> table = TableOfCards();
    cards.insert(cards.end(), table.begin(), table.end());
    for (const char delimiter : {',', ';', '\t', ' ', '\x01', '\x7F'}) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const CardByteMasks a = MasksOf(cards[i], delimiter);
            const CardByteMasks b = MasksByWords(cards[i], delimiter);
            ASSERT_EQ(a.kept, b.kept) << i;
            ASSERT_EQ(a.stops, b.stops) << i;
        }
    }
    CardRecord card;  // every bit where it belongs
    card.bytes[0] = 'a';
    card.bytes[1] = '"';
    card.bytes[kRecordSize - 1] = 0xE9;
    const CardByteMasks m = MasksByWords(card, ',');
    EXPECT_EQ(m.kept[0], 0b11u);
    EXPECT_EQ(m.kept[4], std::uint64_t{1} << (kRecordSize - 1 - 256));
    EXPECT_EQ(m.stops[0] & 0b11, 0b10u);
    EXPECT_EQ(m.stops[4] >> (kRecordSize - 1 - 256), 1u);  // and nothing past the card
}

TEST(CsvRowWriter, FitsPlainCsvInUtf8Only) {
    const auto with = [](auto set) {
        TransferOptions o;
        set(o);
        return CsvRowWriter::Fits(o);
    };
    EXPECT_TRUE(with([](TransferOptions&) {}));
    EXPECT_TRUE(with([](TransferOptions& o) { o.format = FileFormat::Csv; }));
    EXPECT_FALSE(with([](TransferOptions& o) { o.format = FileFormat::Vcard; }));
    EXPECT_FALSE(with([](TransferOptions& o) { o.format = FileFormat::Mutt; }));
    EXPECT_FALSE(with([](TransferOptions& o) { o.quoteAll = true; }));
    EXPECT_FALSE(with([](TransferOptions& o) { o.encoding = "CP850"; }));
}

}  // namespace
}  // namespace tabulon::cli
