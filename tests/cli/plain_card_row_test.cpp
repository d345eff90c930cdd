#include "cli/plain_card_row.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/card_csv_reader.hpp"
#include "cli/refusals.hpp"
#include "store/card_record.hpp"
#include "store/card_sink.hpp"

namespace tabulon::cli {
namespace {

// The row read the general way, as the first row of an input without a
// header (which never goes the quick way): its card when it gives exactly
// one, unrefused.
std::optional<std::string> GeneralCard(const std::string& row, char delimiter) {
    TransferOptions options;
    options.header = false;
    options.delimiter = delimiter;
    StringSource source(row);
    CardSink sink;
    try {
        const CardCsv read = ReadCardCsv(source, options, {}, sink);
        if (read.cards != 1 || !read.notes.empty()) return std::nullopt;
    } catch (const InputRefused&) {
        return std::nullopt;
    }
    return std::string(sink.held());
}

// A card with the room past it that the quick way may write over.
using CardRoom = std::array<std::uint8_t, kRecordSize + kCardSlack>;

// Each way this processor has: the portable one, and its wide vectors.
std::vector<VectorWay> Ways() {
    std::vector<VectorWay> ways{VectorWay::Portable};
    if (HasWideVectors()) ways.push_back(VectorWay::Best);
    return ways;
}

// Whatever the quick way takes, it takes as the general way does: the same
// card, and the row's bytes to its line end. `next` follows the row.
void ExpectLikeTheGeneralWay(const std::string& row, const std::string& next, char delimiter,
                             VectorWay way) {
    SCOPED_TRACE(testing::PrintToString(row));
    const std::string ahead = row + next;
    CardRoom card{};
    const std::size_t used = ReadPlainCardRow(ahead, delimiter, card.data(), way);
    if (used == 0) return;
    const std::optional<std::string> general = GeneralCard(row, delimiter);
    ASSERT_TRUE(general.has_value()) << "the quick way took a row the general way refuses";
    EXPECT_EQ(std::string(card.begin(), card.begin() + kRecordSize), *general);
    EXPECT_EQ(used, row.size());
}

// Rows of the common kind go the quick way, each to its line end, giving
// the card the general way gives.
TEST(PlainCardRow, CommonRowsGoTheQuickWayAsTheGeneralWayReadsThem) {
    const std::string l25(25, 'x');
    const std::vector<std::string> rows = {
        "Ann,Lee\r\n",
        "Ann,Lee\n",
        "Ann,Lee\rnext",  // a lone CR, seen to be followed by no LF
        "Jos\xC3\xA9,M\xC3\xBCller,\xC2\xA3"
        "5\n",
        "\"Flat 2, High Street\",\"say \"\"hi\"\"\",\"\"\n",
        "12\" pizza,5'10\"\n",   // a quote inside an unquoted value is a character
        "a,,c,\n",               // empty values, the last one too
        l25 + "," + l25 + "\n",  // values full to their fields
        "1,2,3,4,5,6,7,8,9,10,11,12,13\n",
    };
    for (const VectorWay way : Ways()) {
        SCOPED_TRACE(static_cast<int>(way));
        for (const std::string& row : rows) {
            const std::string whole = row.ends_with("next") ? row.substr(0, row.size() - 4) : row;
            CardRoom card{};
            EXPECT_EQ(ReadPlainCardRow(row, ',', card.data(), way), whole.size()) << row;
            ExpectLikeTheGeneralWay(whole, row.substr(whole.size()), ',', way);
        }
        for (const char delimiter : {';', '\t'}) {
            const std::string row =
                std::string("Ann") + delimiter + "0113 496" + delimiter + "x\r\n";
            CardRoom card{};
            EXPECT_EQ(ReadPlainCardRow(row, delimiter, card.data(), way), row.size());
            ExpectLikeTheGeneralWay(row, "", delimiter, way);
        }
    }
}

// What the quick way leaves to the general one: anything that is refused,
// cut, composed, transliterated, passed over, on more than one line, or not
// seen whole.
TEST(PlainCardRow, OtherRowsAreLeftToTheGeneralWay) {
    const std::string rows[] = {
        "",
        "\r\n",                                // an empty line
        ",,,\n",                               // only delimiters
        "Ann,Lee",                             // no line end seen
        "Ann,Lee\r",                           // a CR not seen to be alone
        "\"Ann\"x,Lee\n",                      // text after a closing quote
        "\"Ann\nLee\"\n",                      // a line break inside quotes
        "\"Ann,Lee\n",                         // a quote never closed
        std::string(26, 'x') + "\n",           // longer than its field
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14\n",  // more values than fields
        "Cafe\xCC\x81\n",                      // a combining accent
        "O\xE2\x80\x99"
        "Brien\n",  // no code page 437 form
        "\xE2\x82\xAC"
        "5\n",  // a form only through its nearest
        "a\x7F"
        "b\n",
        "a\tb\n",
        "a\x01"
        "b\n",  // controls
        "\xFF\n",
        "\xC3\n",
        "\xC3\xC3\n",          // not UTF-8
        "\xE2\x98\xBA\n",      // a character past U+02FF
        "\xF0\x9F\x98\x80\n",  // one past the plane
    };
    for (const VectorWay way : Ways()) {
        for (const std::string& row : rows) {
            CardRoom card{};
            EXPECT_EQ(ReadPlainCardRow(row, ',', card.data(), way), 0u)
                << testing::PrintToString(row) << ", way " << static_cast<int>(way);
        }
    }
}

// Rows made at random of the pieces that matter, with a fixed seed: every
// one the quick way takes, it reads as the general way does.
TEST(PlainCardRow, RandomRowsAreReadAsTheGeneralWayReadsThem) {
    const std::vector<std::string> pieces = {"a",
                                             "Zz",
                                             " ",
                                             ",",
                                             ",",
                                             ";",
                                             "\"",
                                             "\"\"",
                                             "\r",
                                             "\n",
                                             "\t",
                                             "\xC3\xA9",
                                             "\xC2\xA3",
                                             "\xC2\xA0",
                                             "\xCB\x86",
                                             "\xCC\x81",
                                             "\xC3",
                                             "\x7F",
                                             "\xE2\x82\xAC",
                                             std::string(8, 'q'),
                                             std::string(20, 'w'),
                                             "12\"",
                                             "'"};
    std::mt19937 random(24);
    const std::vector<VectorWay> ways = Ways();
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string row;
        const int n = static_cast<int>(random() % 14);
        for (int j = 0; j < n; ++j) row += pieces[random() % pieces.size()];
        row += random() % 2 == 0 ? "\r\n" : "\n";
        // What follows: one byte, or more rows past the row's last 64 bytes.
        const std::string next = random() % 2 == 0 ? "x" : std::string(150, 'y') + ",z\n";
        CardRoom card{};
        const std::size_t used = ReadPlainCardRow(row + next, ',', card.data(), ways[0]);
        for (const VectorWay way : ways) {  // every way takes the same rows, the same way
            CardRoom other{};
            ASSERT_EQ(ReadPlainCardRow(row + next, ',', other.data(), way), used)
                << testing::PrintToString(row) << ", way " << static_cast<int>(way);
            if (used != 0) {
                ASSERT_TRUE(std::equal(card.begin(), card.begin() + kRecordSize, other.begin()))
                    << testing::PrintToString(row);
            }
        }
        if (used == 0) continue;
        ++taken;
        // The row may end before the line end that was added.
        ExpectLikeTheGeneralWay(row.substr(0, used), row.substr(used) + next, ',', ways[0]);
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GT(taken, 2000);  // the quick way was tried, not passed over every time
}

// Rows of thirteen values, each up to its field's width, so that rows run
// over several 64-byte blocks and values cross them at every place: every
// way takes each row, as the general way reads it.
TEST(PlainCardRow, LongRowsAreReadAsTheGeneralWayReadsThem) {
    std::mt19937 random(25);
    const std::string letters = "abcXYZ 0189.-@'";
    for (int i = 0; i < 3000; ++i) {
        std::string row;
        for (int k = 1; k <= kFieldCount; ++k) {
            const int width = CardRecord::Width(k);
            const int length = random() % 3 == 0 ? width : static_cast<int>(random()) % (width + 1);
            const bool quoted = random() % 3 == 0;
            std::string value;
            for (int j = 0; j < length; ++j) {
                const auto r = random() % 16;
                value += r == 0             ? std::string("\xC3\xA9")
                         : r == 1 && quoted ? std::string("\"\"")
                         : r == 2 && quoted ? std::string(",")
                                            : std::string(1, letters[random() % letters.size()]);
            }
            if (k > 1) row += ',';
            row += quoted ? "\"" + value + "\"" : value;
        }
        row += "\r\n";
        for (const VectorWay way : Ways()) {
            CardRoom card{};
            ASSERT_EQ(ReadPlainCardRow(row + "next,row\n", ',', card.data(), way), row.size())
                << testing::PrintToString(row) << ", way " << static_cast<int>(way);
            ExpectLikeTheGeneralWay(row, "next,row\n", ',', way);
            if (testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace tabulon::cli
