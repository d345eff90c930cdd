#include "cli/card_csv.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tabulon::cli {
namespace {

// A card's fields without their fill blanks, as short as its last value.
std::vector<std::string> Values(const CardRecord& card) {
    std::vector<std::string> out;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string v = card.Field(k);
        v.erase(v.find_last_not_of(' ') + 1);
        out.push_back(v);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

struct Read {
    CardCsv csv;
    std::vector<CardRecord> cards;
};

// The text read whole, or handed to the reader `chunk` bytes at a time.
Read ReadCards(std::string_view text, const CardCsvOptions& options, std::size_t chunk = SIZE_MAX) {
    std::string records;
    StringSource source(text, chunk);
    Read r{ReadCardCsv(source, options, records), {}};
    EXPECT_EQ(records.size(), static_cast<std::size_t>(r.csv.cards) * kRecordSize);
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        CardRecord card;
        records.copy(reinterpret_cast<char*>(card.bytes.data()), kRecordSize, at);
        r.cards.push_back(card);
    }
    return r;
}

// A byte a terminal would act on, raw in a message: a C0 control, DEL or a
// C1 control in UTF-8.
bool HoldsControl(std::string_view message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < message.size() &&
            static_cast<unsigned char>(message[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

struct ReadCase {
    const char* name;
    std::string input;
    std::vector<std::vector<std::string>> cards;   // code page 437 bytes
    std::optional<CsvError> error = std::nullopt;  // line, column, part of the message
    bool truncate = false;
};

TEST(CardCsvReader, Cases) {
    const std::string header = "a,b\r\n";
    const std::string fourteen = "14,14,14,14,14,14,14,14,14,14,14,14,14,14\n";
    const ReadCase cases[] = {
        {"plain values, CR LF", header + "x,y\r\nz\r\n", {{"x", "y"}, {"z"}}},
        {"LF line ends", "a\nx,y\nz\n", {{"x", "y"}, {"z"}}},
        {"missing final line end", header + "x,y", {{"x", "y"}}},
        {"empty lines skipped, an empty last line too",
         header + "x\r\n\r\n\ny\r\n\r\n",
         {{"x"}, {"y"}}},
        {"byte-order mark", "\xEF\xBB\xBF" + header + "x\r\n", {{"x"}}},
        {"quotes, doubled quotes, delimiter inside",
         header + "\"a \"\"b\"\"\",\"c,d\"\r\n",
         {{"a \"b\"", "c,d"}}},
        {"empty quoted value", header + "\"\",x\r\n", {{"", "x"}}},
        {"leading blanks stay", header + "  x\r\n", {{"  x"}}},
        {"UTF-8 to code page 437", header + "\xC3\xA9\xE2\x98\xBA\xC2\xA0\r\n", {{"\x82\x01\xFF"}}},
        {"a value exactly its width",
         header + std::string(25, 'w') + "\r\n",
         {{std::string(25, 'w')}}},
        {"a value one past its width, cut",
         header + std::string(26, 'w') + "\r\n",
         {{std::string(25, 'w')}},
         std::nullopt,
         true},
        {"a value one past its width",
         header + "x\r\n" + std::string(26, 'w') + "\r\n",
         {},
         CsvError{3, 1, "26 characters, more than the field's 25"}},
        {"field 10 is 3 wide",
         header + ",,,,,,,,,abcd\r\n",
         {},
         CsvError{2, 10, "4 characters, more than the field's 3"}},
        {"line break inside quotes",
         header + "\"x\r\ny\"\r\n",
         {},
         CsvError{2, 1, "a line break inside a value (--join-lines makes it a blank)"}},
        {"a lone CR ends a row", header + "x\ry\r\n", {{"x"}, {"y"}}},
        {"lone CR line ends throughout", "a,b\rx,y\rz\r", {{"x", "y"}, {"z"}}},
        {"lines counted in a file of lone CRs",
         "a\rx\r\r" + std::string(26, 'w') + "\r",
         {},
         CsvError{4, 1, "26 characters"}},
        {"a lone CR, then CR LF: an empty line between",
         header + "x\r\r\n" + std::string(26, 'w'),
         {},
         CsvError{4, 1, "26 characters"}},
        {"a lone CR inside quotes is a line break in the value",
         "a\r\"x\ry\"\r",
         {},
         CsvError{2, 1, "a line break inside a value"}},
        {"lines counted across a quoted line break",
         "\"a\nb\",c\r\nok,\xFF\r\n",
         {},
         CsvError{3, 2, "not valid UTF-8"}},
        {"lines counted across a quoted lone CR",
         "\"a\rb\",c\rok,\xFF\r",
         {},
         CsvError{3, 2, "not valid UTF-8"}},
        {"a quoted CR LF counted once",
         "\"a\r\nb\",c\r\nok,\xFF\r\n",
         {},
         CsvError{3, 2, "not valid UTF-8"}},
        {"broken quote never closed",
         header + "x\r\n\"abc\r\n",
         {},
         CsvError{3, 1, "never closed"}},
        {"text after a closing quote",
         header + "\"ab\"c\r\n",
         {},
         CsvError{2, 1, "after the closing quote"}},
        {"a quote inside an unquoted value",
         header + "x,ab\"c\r\n",
         {},
         CsvError{2, 2, "a quote inside a value"}},
        {"invalid UTF-8", header + "ok,\xC3(\r\n", {}, CsvError{2, 2, "not valid UTF-8"}},
        {"overlong UTF-8", header + "\xC0\xAF\r\n", {}, CsvError{2, 1, "not valid UTF-8"}},
        {"invalid UTF-8 in the header",
         "a,\xE2\x82\r\nx\r\n",
         {},
         CsvError{1, 2, "not valid UTF-8"}},
        {"too many columns",
         header + fourteen,
         {},
         CsvError{2, 14, "14 columns, more than the 13 fields of a card (--columns chooses"}},
        {"too many columns in the header", fourteen, {}, CsvError{1, 14, "14 columns, more"}},
        {"no code page 437 form",
         header + "x,1\xE2\x82\xAC\r\n",
         {},
         CsvError{2, 2, "\"\xE2\x82\xAC\" (character 2) has no code page 437 form"}},
        // Characters a terminal would act on or not show are named.
        {"a tab, named",
         header + "a\tb\r\n",
         {},
         CsvError{2, 1, "U+0009 (tab) (character 2) has no code page 437 form"}},
        {"a NUL, named, with a hint at UTF-16",
         header + std::string("x\0", 2) + "\r\n",
         {},
         CsvError{2, 1,
                  "U+0000 (character 2) has no code page 437 form (if the input is UTF-16, "
                  "--encoding UTF-16LE or UTF-16BE reads it)"}},
        {"an escape, named",
         header + "\x1B[2J\r\n",
         {},
         CsvError{2, 1, "U+001B (escape) (character 1) has no code page 437 form"}},
        {"a C1 control, named",
         header + "ab\xC2\x9B\r\n",
         {},
         CsvError{2, 1, "U+009B (character 3) has no code page 437 form"}},
        {"DEL, named", header + "\x7F\r\n", {}, CsvError{2, 1, "U+007F (delete) (character 1)"}},
        {"a byte-order mark inside a value, named",
         header + "x,y\xEF\xBB\xBF\r\n",
         {},
         CsvError{2, 2, "U+FEFF (byte-order mark) (character 2) has no code page 437 form"}},
        {"a byte-order mark at the start of a later line, named",
         header + "\xEF\xBB\xBFx\r\n",
         {},
         CsvError{2, 1, "U+FEFF (byte-order mark) (character 1)"}},
        {"a direction override, named",
         header + "\xE2\x80\xAEx\r\n",
         {},
         CsvError{2, 1, "U+202E (right-to-left override) (character 1)"}},
        {"UTF-16 with its byte-order mark, read as UTF-8",
         std::string("\xFF\xFEN\0a\0\r\0\n\0x\0", 12),
         {},
         CsvError{1, 1,
                  "not valid UTF-8 (character 1) (the input starts with a UTF-16 byte-order "
                  "mark: --encoding UTF-16 reads it)"}},
        {"big-endian UTF-16 with its byte-order mark",
         std::string("\xFE\xFF\0N\0a", 6),
         {},
         CsvError{1, 1, "(the input starts with a UTF-16 byte-order mark"}},
    };
    // Whole, and a byte at a time: a block may end anywhere, a CR LF or a
    // doubled quote cut in two included.
    for (const std::size_t chunk : {SIZE_MAX, std::size_t{1}}) {
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (chunk == 1 ? ", a byte at a time" : ""));
            CardCsvOptions options;
            options.truncate = c.truncate;
            try {
                const Read got = ReadCards(c.input, options, chunk);
                ASSERT_FALSE(c.error) << "no error";
                ASSERT_EQ(got.cards.size(), c.cards.size());
                for (std::size_t i = 0; i < got.cards.size(); ++i)
                    EXPECT_EQ(Values(got.cards[i]), c.cards[i]);
            } catch (const CsvError& e) {
                ASSERT_TRUE(c.error) << e.message;
                EXPECT_EQ(e.line, c.error->line) << e.message;
                EXPECT_EQ(e.column, c.error->column) << e.message;
                EXPECT_NE(e.message.find(c.error->message), std::string::npos) << e.message;
                EXPECT_FALSE(HoldsControl(e.message)) << e.message;
            }
        }
    }
}

TEST(CardCsvReader, DelimiterAndNoHeader) {
    CardCsvOptions options;
    options.delimiter = ';';
    options.header = false;
    const Read got = ReadCards("a,b;\"c;d\";\r\n;x;\"\";", options);
    ASSERT_EQ(got.cards.size(), 2u);
    EXPECT_EQ(Values(got.cards[0]), (std::vector<std::string>{"a,b", "c;d"}));
    EXPECT_EQ(Values(got.cards[1]), (std::vector<std::string>{"", "x"}));
    EXPECT_FALSE(got.csv.titles);
}

TEST(CardCsvReader, TitlesFromTheHeaderWhenTaken) {
    CardCsvOptions options;
    options.takeTitles = true;
    const CardCsv got = ReadCards("Name,Field 2,Field 4,A title much too long\r\n", options).csv;
    ASSERT_TRUE(got.titles);
    EXPECT_EQ(got.titles->Title(1), "Name          ");
    EXPECT_EQ(got.titles->Title(2), std::string(14, ' '));  // "Field N" in column N: empty
    EXPECT_EQ(got.titles->Title(3), "Field 4       ");      // in another column: a title
    EXPECT_EQ(got.titles->Title(4), "A title much t");
    EXPECT_EQ(got.titles->Title(13), std::string(14, ' '));
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_EQ(got.notes[0],
              "line 1, column 4: the title \"A title much too long\" is cut to 14 characters");

    // A title of several lines is quoted with its line breaks named.
    options.joinLines = true;
    EXPECT_EQ(ReadCards("\"Post\r\ncode and town\"\r\n", options).csv.notes,
              std::vector<std::string>{"line 1, column 1: the title \"Post<U+000D><U+000A>code "
                                       "and town\" is cut to 14 characters"});
    options.joinLines = false;

    // Titles not taken: a header the code page cannot hold is no error.
    EXPECT_NO_THROW(ReadCards("\xE2\x82\xAC\r\n", CardCsvOptions{}));
    options.takeTitles = true;
    EXPECT_THROW(ReadCards("\xE2\x82\xAC\r\n", options), CsvError);
}

TEST(CardCsvReader, JoinLines) {
    CardCsvOptions options;
    options.joinLines = true;
    const Read got = ReadCards("h\r\n\"a\r\nb\",\"c\nd\re\",x\r\n\"one\r\n\r\ntwo\"\r\n\"" +
                                   std::string(23, 'w') + "\nw\"\r\n",
                               options);
    ASSERT_EQ(got.cards.size(), 3u);
    EXPECT_EQ(Values(got.cards[0]), (std::vector<std::string>{"a b", "c d e", "x"}));
    EXPECT_EQ(Values(got.cards[1]), std::vector<std::string>{"one  two"});  // each break a blank
    EXPECT_EQ(Values(got.cards[2]), std::vector<std::string>{std::string(23, 'w') + " w"});
    EXPECT_EQ(got.csv.joined, 4);
    // The joined value is measured against its field like any other.
    try {
        ReadCards("h\r\n\"" + std::string(24, 'w') + "\r\nw\"\r\n", options);
        ADD_FAILURE() << "no error";
    } catch (const CsvError& e) {
        EXPECT_EQ(e.message, "26 characters, more than the field's 25 (--truncate cuts them)");
    }
}

// One-letter rows, as "yes a" writes them, until far past the limit.
class EndlessRows : public ByteSource {
    std::size_t ReadSome(char* buf, std::size_t n) override {
        if (at_ >= kFarPast) return 0;
        for (std::size_t i = 0; i < n; ++i, ++at_) buf[i] = at_ % 2 == 0 ? 'a' : '\n';
        return n;
    }
    static constexpr std::uint64_t kFarPast = 1 << 18;
    std::uint64_t at_ = 0;
};

// The first card past the limit is refused at its line, and the input is
// read no further than a block past it.
TEST(CardCsvReader, TheLimitStopsTheReading) {
    for (const int before : {0, 32766, kMaxRecordNumber}) {
        SCOPED_TRACE(before);
        EndlessRows input;
        CardCsvOptions options;
        options.cardsBefore = before;
        std::string records;
        try {
            ReadCardCsv(input, options, records);
            ADD_FAILURE() << "no error";
        } catch (const CsvError& e) {
            EXPECT_EQ(Described(e), "line " + std::to_string(kMaxRecordNumber - before + 2) +
                                        ": the cards would number 32768, past the limit of 32767");
        }
        const auto room = static_cast<std::size_t>(kMaxRecordNumber - before);
        EXPECT_EQ(records.size(), room * kRecordSize);
        EXPECT_LE(input.count(), (room + 2) * 2 + (1 << 16));
    }
}

CardRecord CardOf(std::vector<std::pair<int, std::string>> fields) {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, "");
    for (auto& [k, v] : fields) card.SetField(k, v);
    return card;
}

TEST(CardCsvWriter, Rows) {
    CardRecord zeros;  // never written: code 0 throughout
    CardRecord inner = CardOf({{1, std::string("a\0b", 3)}});
    const std::pair<CardRecord, std::string> cases[] = {
        {CardOf({}), ",,,,,,,,,,,,\r\n"},
        {zeros, ",,,,,,,,,,,,\r\n"},
        {CardOf({{1, "  lead"}, {13, "last"}}), "  lead,,,,,,,,,,,,last\r\n"},
        {CardOf({{1, "a,b"}, {2, "say \"hi\""}}), "\"a,b\",\"say \"\"hi\"\"\",,,,,,,,,,,\r\n"},
        {CardOf({{1, "\x01\x0A\x0D\x7F\xFF"}}),
         "\xE2\x98\xBA\xE2\x97\x99\xE2\x99\xAA\xE2\x8C\x82\xC2\xA0,,,,,,,,,,,,\r\n"},
        {inner, "a b,,,,,,,,,,,,\r\n"},  // code 0 inside a value: a blank
    };
    for (const auto& [card, row] : cases) {
        std::string out;
        AppendCardRow(out, card, ',');
        EXPECT_EQ(out, row);
    }
    std::string out;
    const int one[] = {2};  // a lone blank value is "": an empty line would be no card
    for (const auto& [card, row] :
         {std::pair{CardOf({}), "\"\"\r\n"}, {zeros, "\"\"\r\n"}, {CardOf({{2, "x"}}), "x\r\n"}}) {
        out.clear();
        AppendCardRow(out, card, ',', one);
        EXPECT_EQ(out, row);
    }
    out.clear();
    AppendCardRow(out, CardOf({{1, "a;b"}, {2, "a,b"}}), ';');
    EXPECT_EQ(out, "\"a;b\";a,b;;;;;;;;;;;\r\n");
    out.clear();  // a tab delimiter: code 9 is its picture, never a tab
    AppendCardRow(out, CardOf({{1, "\ta\"b"}}), '\t');
    EXPECT_EQ(out,
              "\"\xE2\x97\x8B"
              "a\"\"b\"" +
                  std::string(12, '\t') + "\r\n");
}

TEST(CardCsvWriter, HeaderRow) {
    FieldTitles titles;  // code 0: never set up
    titles.SetTitle(1, "Name");
    titles.SetTitle(3, "Town, county");
    std::string out;
    AppendHeaderRow(out, titles, ',');
    EXPECT_EQ(out,
              "Name,Field 2,\"Town, county\",Field 4,Field 5,Field 6,Field 7,Field 8,Field 9,"
              "Field 10,Field 11,Field 12,Field 13\r\n");
}

// One field out and back: every card returns, the blank ones too.
TEST(CardCsv, OneFieldRoundTripsEveryCard) {
    const CardRecord cards[] = {CardOf({{3, "x"}}), CardOf({}), CardRecord{}, CardOf({{3, "  "}}),
                                CardOf({{3, "\"\""}})};
    const int one[] = {3};
    std::string csv;
    AppendHeaderRow(csv, FieldTitles{}, ',', one);
    for (const CardRecord& c : cards) AppendCardRow(csv, c, ',', one);
    const Read back = ReadCards(csv, {});  // field 3's values, now in field 1
    const std::vector<std::vector<std::string>> values = {{"x"}, {}, {}, {}, {"\"\""}};
    ASSERT_EQ(back.cards.size(), values.size()) << csv;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Values(back.cards[i]), values[i]);
}

// What the writer makes, the reader takes back to the same bytes, for every
// code from 1 to 255 in every place of a field.
TEST(CardCsv, EveryByteRoundTrips) {
    std::vector<CardRecord> cards;
    for (int start = 1; start <= 255; start += kRecordSize - 1) {
        CardRecord card;
        for (int i = 0; i < kRecordSize; ++i)
            card.bytes[i] = static_cast<std::uint8_t>(1 + (start + i) % 255);
        cards.push_back(card);
    }
    for (int shift = 0; shift < 20; ++shift) {  // every byte at a field's end and start too
        CardRecord card;
        for (int i = 0; i < kRecordSize; ++i)
            card.bytes[i] = static_cast<std::uint8_t>(1 + (i * 7 + shift) % 255);
        cards.push_back(card);
    }
    FieldTitles titles;
    for (int i = 0; i < kTitlesSize; ++i) titles.bytes[i] = static_cast<std::uint8_t>(1 + i % 255);
    std::string csv;
    AppendHeaderRow(csv, titles, ',');
    for (const CardRecord& c : cards) AppendCardRow(csv, c, ',');

    CardCsvOptions options;
    options.takeTitles = true;
    const Read back = ReadCards(csv, options);
    ASSERT_EQ(back.cards.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(back.cards[i], cards[i]) << i;
    ASSERT_TRUE(back.csv.titles);
    EXPECT_EQ(*back.csv.titles, titles);
}

}  // namespace
}  // namespace tabulon::cli
