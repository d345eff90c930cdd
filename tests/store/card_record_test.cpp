/*
 * Pins the byte layout of a card and of the field titles. Values go in through the numbered
 * setters and come back at full width, so the comparisons cover the padding and the cut as well as
 * the text. Fields and titles count from 1, while the byte arrays behind them count from 0.
 */
#include "store/card_record.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "store/field_titles.hpp"

namespace tabulon {
namespace {

TEST(Fit, CutsOrBlankFillsToTheWidth) {
    struct Case {
        std::string_view value;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 5, "abc  "},
        {"abcde", 5, "abcde"},
        {"abcdefg", 5, "abcde"},
        {"", 3, "   "},
        {"  x ", 6, "  x   "},                                      // blanks inside are kept
        {std::string_view("a\0b", 3), 4, std::string("a\0b ", 4)},  // any byte is text
    };
    for (const Case& c : cases) EXPECT_EQ(Fit(c.value, c.width), c.expected) << c.value;
}

TEST(CardRecord, FieldsLieOneAfterAnotherWithoutGaps) {
    // Each offset is the sum of the widths before it: field 3 starts at 25 + 25 = 50.
    const int expected[kFieldCount] = {0, 25, 50, 65, 90, 110, 130, 150, 175, 200, 203, 213, 233};
    for (int i = 1; i <= kFieldCount; ++i) EXPECT_EQ(CardRecord::Offset(i), expected[i - 1]) << i;
    EXPECT_EQ(std::accumulate(kFieldWidths.begin(), kFieldWidths.end(), 0), kRecordSize);
    EXPECT_EQ(CardRecord::Width(5), 20);
    EXPECT_EQ(CardRecord::Width(8), 25);
}

TEST(CardRecord, StoredValueReadsBackAtFullWidth) {
    CardRecord r;
    r.SetField(1, "abc");
    EXPECT_EQ(r.Field(1), "abc" + std::string(22, ' '));
    r.SetField(1, std::string(30, 'x') + "!");
    EXPECT_EQ(r.Field(1), std::string(25, 'x'));
}

TEST(CardRecord, SettingAFieldLeavesItsNeighboursAlone) {
    CardRecord r;
    r.bytes.fill('#');
    // Seven letters for a field of three bytes, 200 to 202: the excess must not run into field 11.
    r.SetField(10, "toolong");
    EXPECT_EQ(r.Field(10), "too");
    EXPECT_EQ(r.Field(9), std::string(25, '#'));
    EXPECT_EQ(r.Field(11), std::string(10, '#'));
    r.SetField(13, "");
    EXPECT_EQ(r.Field(13), std::string(50, ' '));
    // Field 13 starts at byte 233, so 232 is the last byte of field 12.
    EXPECT_EQ(r.bytes[232], '#');
}

TEST(CardRecord, UnwrittenBytesReadAsCodeZero) {
    const CardRecord r;
    EXPECT_EQ(r.Field(2), std::string(25, '\0'));
}

TEST(FieldTitles, TitlesAreFourteenCharactersEach) {
    FieldTitles t;
    t.SetTitle(1, "Name");
    t.SetTitle(13, "A very long note title");
    EXPECT_EQ(t.Title(1), "Name          ");
    EXPECT_EQ(t.Title(13), "A very long no");
    EXPECT_EQ(t.Title(2), std::string(14, '\0'));
    // Title 13 takes bytes 168 to 181; these are its first and last.
    EXPECT_EQ(t.bytes[12 * 14], 'A');
    EXPECT_EQ(t.bytes[181], 'o');
}

}  // namespace
}  // namespace tabulon
