/*
 * Feeds CSV text to ReadCardCsv and card records to AppendCardRow and AppendHeaderRow, first each
 * side alone and then the writer's output back into the reader. ReadCards collects what reaches
 * the CardSink as records, beside the titles and notes that the reader returns. Input that is
 * refused ends in an InputRefused exception instead, whose lines Refused hands back for
 * comparison. The cards hold code page 437 bytes in fields of fixed width, while the CSV side is
 * UTF-8 unless a case says otherwise, so expected values and expected messages are in different
 * encodings.
 */
#include "cli/card_csv.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "cli/card_csv_reader.hpp"
#include "cli/column_list.hpp"
#include "store/card_sink.hpp"

namespace tabulon::cli {
namespace {

// A card's fields without their fill blanks, as short as its last value.
std::vector<std::string> Values(const CardRecord& card) {
    std::vector<std::string> out;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string v = card.Field(k);
        // For a value of nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased. Blanks at the end of a value cannot be told from fill and go too;
        // those at its start stay.
        v.erase(v.find_last_not_of(' ') + 1);
        out.push_back(v);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    // Empty values before the last filled one are kept as places: a card with only field 2 set
    // gives {"", "x"}, and a blank card gives an empty list.
    return out;
}

// What one reading gave: the reader's own result, and the records taken from its sink in the order
// of the rows.
struct Read {
    CardCsv csv;
    std::vector<CardRecord> cards;
};

// The text read whole, or handed to the reader `chunk` bytes at a time,
// into a directory without titles unless `there` says otherwise.
Read ReadCards(std::string_view text, const TransferOptions& options, std::size_t chunk = SIZE_MAX,
               const CardsThere& there = {}) {
    // The reading has to finish before the sink is looked at. When the input is refused, the
    // exception leaves from here and no Read is made, so a caller who wants the sink's contents
    // after a refusal calls ReadCardCsv itself, as TheLimitStopsTheReading does.
    CardSink sink;
    StringSource source(text, chunk);
    Read r{ReadCardCsv(source, options, there, sink), {}};
    const std::string_view records = sink.held();
    // The count that the reader reports must match the bytes it handed on: whole records, with
    // nothing before, between or after them.
    EXPECT_EQ(records.size(), static_cast<std::size_t>(r.csv.cards) * kRecordSize);
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        CardRecord card;
        // The bytes are copied as they are and not through SetField, so the comparisons see what
        // the reader stored, its fill included.
        records.copy(reinterpret_cast<char*>(card.bytes.data()), kRecordSize, at);
        r.cards.push_back(card);
    }
    return r;
}

// A byte a terminal would act on, raw in a message: a C0 control, DEL or a
// C1 control in UTF-8.
bool HoldsControl(std::string_view message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        // Without the cast, a platform whose char is signed would see 0xE2 as -30, which is below
        // 0x20, and would take every letter outside ASCII for a control.
        const auto byte = static_cast<unsigned char>(message[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // In UTF-8 the C1 controls U+0080 to U+009F are C2 80 to C2 9F. C2 A0 is the no-break
        // space and passes, hence the bound 0xA0: the sequence C2 9B counts as a control, C2 A0
        // does not.
        if (byte == 0xC2 && i + 1 < message.size() &&
            static_cast<unsigned char>(message[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

// One input with either the cards it must give or the one refusal it must raise. While `error` is
// empty the input has to be read; once it is set, `cards` is not looked at.
struct ReadCase {
    const char* name;
    std::string input;
    std::vector<std::vector<std::string>> cards;   // code page 437 bytes
    std::optional<CsvError> error = std::nullopt;  // line, column, part of the message
    bool truncate = false;
};

TEST(CardCsvReader, Cases) {
    // Two columns in the header do not limit the rows below it: a case reaches column 10 under
    // this header, and the limit is the card's 13 fields.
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
        // As spreadsheets and the common CSV libraries read them.
        {"a quote inside an unquoted value is a character",
         header + "12\" pizza,5'10\"\r\n  \"x\"\r\n",
         {{"12\" pizza", "5'10\""}, {"  \"x\""}}},
        {"rows of only delimiters passed over", header + ",\r\nx\r\n,,,,,,,,,,,,\r\n", {{"x"}}},
        {"a quoted empty value makes a blank card", header + "\"\",\r\n,\"\"\r\n", {{}, {}}},
        {"an accent apart from its letter is composed",
         header + "Cafe\xCC\x81,A\xCC\x8A\r\n",
         {{"Caf\x82", "\x8F"}}},
        {"composed letters are counted once",
         header + std::string(24, 'w') + "e\xCC\x81\r\n",
         {{std::string(24, 'w') + "\x82"}}},
        {"a mark with no composed form is named",
         header + "q\xCC\x83\r\n",
         {},
         CsvError{2, 1, "U+0303 (a combining mark) (character 2) has no code page 437 form"}},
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
         CsvError{2, 2,
                  "\"\xE2\x82\xAC\" (character 2) has no code page 437 form (--transliterate "
                  "makes it \"EUR\")"}},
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
        {"UTF-16 with its byte-order mark",
         std::string("\xFF\xFEN\0a\0\r\0\n\0\xE9\0", 12),
         {{"\x82"}}},
        {"big-endian UTF-16 with its byte-order mark",
         std::string("\xFE\xFF\0N\0\n\0y\0,\0z", 12),
         {{"y", "z"}}},
        {"not valid in UTF-16",
         std::string("\xFF\xFEN\0\n\0\0\xDC", 8),
         {},
         CsvError{2, 1, "not valid UTF-16 (character 1)"}},
        {"invalid UTF-8, with a hint at --encoding",
         header + "Jos\xE9\r\n",
         {},
         CsvError{2, 1,
                  "not valid UTF-8 (character 4); if the file is not UTF-8, name its character "
                  "set with --encoding (such as windows-1252)"}},
    };
    // Whole, and a byte at a time: a block may end anywhere, a CR LF or a
    // doubled quote cut in two included. Titles are there, so the header is
    // only checked to be UTF-8.
    const FieldTitles titles;
    for (const std::size_t chunk : {SIZE_MAX, std::size_t{1}}) {
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (chunk == 1 ? ", a byte at a time" : ""));
            TransferOptions options;
            options.truncate = c.truncate;
            try {
                // No cards are there yet, but titles are. These titles were never set, so a header
                // may well differ from them; the notes that this could bring are not looked at
                // here.
                const Read got = ReadCards(c.input, options, chunk, {0, &titles});
                // Input that should have been refused but was read ends the test here, and the
                // trace above names the case.
                ASSERT_FALSE(c.error) << "no error";
                ASSERT_EQ(got.cards.size(), c.cards.size());
                for (std::size_t i = 0; i < got.cards.size(); ++i)
                    EXPECT_EQ(Values(got.cards[i]), c.cards[i]);
            } catch (const InputRefused& refused) {
                // Each bad input holds one mistake, so a second refusal would mean that the reader
                // stumbled again over the same place. It also makes the two uses of index 0 below
                // valid.
                ASSERT_EQ(refused.refusals.count(), 1);
                const CsvError& e = refused.refusals.kept()[0];
                const std::string line = refused.refusals.Lines()[0];  // with its hint
                ASSERT_TRUE(c.error) << line;
                EXPECT_EQ(e.line, c.error->line) << line;
                EXPECT_EQ(e.column, c.error->column) << line;
                // The expected words need only be a part of the line, so a case can leave out the
                // hint or the end of the message when they are not its point.
                EXPECT_NE(line.find(c.error->message), std::string::npos) << line;
                // Messages go to a terminal, so a control character from the input has to be
                // named, as U+001B is, and not repeated raw. This is checked for every refused
                // case and not only for those about controls.
                EXPECT_FALSE(HoldsControl(line)) << line;
            }
        }
    }
}

// The lines of an input's refusal; none when it is read.
std::vector<std::string> Refused(std::string_view text, const TransferOptions& options,
                                 const CardsThere& there = {}) {
    // Input that is read after all gives an empty list, so a comparison with expected lines fails
    // by itself and needs no extra check for a missing exception.
    try {
        ReadCards(text, options, SIZE_MAX, there);
    } catch (const InputRefused& refused) {
        return refused.refusals.Lines();
    }
    return {};
}

TEST(CardCsvReader, DelimiterAndNoHeader) {
    TransferOptions options;
    options.delimiter = ';';
    options.header = false;
    // The comma is an ordinary character here. The first row ends in a delimiter, which opens an
    // empty third value, and the second row ends the input without a line end; neither makes
    // another card.
    const Read got = ReadCards("a,b;\"c;d\";\r\n;x;\"\";", options);
    ASSERT_EQ(got.cards.size(), 2u);
    EXPECT_EQ(Values(got.cards[0]), (std::vector<std::string>{"a,b", "c;d"}));
    EXPECT_EQ(Values(got.cards[1]), (std::vector<std::string>{"", "x"}));
    // Without a header row there is nothing to take titles from, though the directory has none.
    EXPECT_FALSE(got.csv.titles);
}

TEST(CardCsvReader, TitlesFromTheHeaderWhenTaken) {
    TransferOptions options;
    // No titles are there, so those of the header are taken. A title is 14 characters wide: "A
    // title much too long" keeps "A title much t", and that cut is the one thing worth a note.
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

    // Titles there, not taken: a header the code page cannot hold is no error.
    const FieldTitles titles;
    EXPECT_NO_THROW(ReadCards("\xE2\x82\xAC\r\n", options, SIZE_MAX, {0, &titles}));
    // With no titles there the header has to be stored as titles, so the same character is now an
    // error.
    EXPECT_THROW(ReadCards("\xE2\x82\xAC\r\n", options), InputRefused);
}

TEST(CardCsvReader, JoinLines) {
    TransferOptions options;
    options.joinLines = true;
    // The three kinds of line break each become one blank, and CR LF counts as one break. The last
    // value is 23 letters, a break and a letter, which makes 25 and just fills its field.
    const Read got = ReadCards("h\r\n\"a\r\nb\",\"c\nd\re\",x\r\n\"one\r\n\r\ntwo\"\r\n\"" +
                                   std::string(23, 'w') + "\nw\"\r\n",
                               options);
    ASSERT_EQ(got.cards.size(), 3u);
    EXPECT_EQ(Values(got.cards[0]), (std::vector<std::string>{"a b", "c d e", "x"}));
    EXPECT_EQ(Values(got.cards[1]), std::vector<std::string>{"one  two"});  // each break a blank
    EXPECT_EQ(Values(got.cards[2]), std::vector<std::string>{std::string(23, 'w') + " w"});
    // Values are counted, not breaks: two in the first card and one in each of the others make 4,
    // although those values hold 6 breaks.
    EXPECT_EQ(got.csv.joined, 4);
    // The joined value is measured against its field like any other.
    EXPECT_EQ(Refused("h\r\n\"" + std::string(24, 'w') + "\r\nw\"\r\n", options),
              std::vector<std::string>{
                  "line 2, column 1: 26 characters, more than the field's 25 (--truncate cuts "
                  "them)"});
}

// Each character as a user's file holds it: stored as its nearest code page
// 437 form with --transliterate, and refused without it, the refusal naming
// the option and what it would make.
TEST(CardCsvReader, Transliterate) {
    // Several texts are split into two literals because a hex escape in C++ takes in every hex
    // digit that follows: "\x99" directly before "Brien" would swallow the B. In the name that
    // starts with C5 81, the second letter has a code page 437 form and stays as A2, while the
    // first and last are replaced by plain letters.
    const struct {
        const char* text;
        std::string stored;   // with --transliterate
        const char* without;  // the refusal's words after the character
    } cases[] = {
        {"O\xE2\x80\x99"
         "Brien",
         "O'Brien", "makes it \"'\""},
        {"\xE2\x80\x98"
         "a",
         "'a", "makes it \"'\""},
        {"\xE2\x80\x9C"
         "a\xE2\x80\x9D",
         "\"a\"", "makes it \"\"\""},
        {"\xE2\x80\x9E"
         "a",
         "\"a", "makes it \"\"\""},
        {"1\xE2\x80\x93"
         "2",
         "1-2", "makes it \"-\""},
        {"a\xE2\x80\x94"
         "b",
         "a-b", "makes it \"-\""},
        {"wait\xE2\x80\xA6", "wait...", "makes it \"...\""},
        {"\xC3\x98"
         "ster",
         "Oster", "makes it \"O\""},
        {"\xC5\x81"
         "\xC3\xB3"
         "d\xC5\xBA",
         "L\xA2"
         "dz",
         "makes it \"L\""},
        {"Dvo\xC5\x99\xC3\xA1k", "Dvor\xA0k", "makes it \"r\""},
        {"5 \xE2\x82\xAC", "5 EUR", "makes it \"EUR\""},
        {"\xE4\xB8\xAD", "?", "makes it \"?\""},
        {"a\xE2\x80\x8B"
         "b",
         "ab", "leaves it out"},  // a zero-width space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TransferOptions options;
        options.transliterate = true;
        const Read got = ReadCards(std::string("h\r\n") + c.text + "\r\n", options);
        ASSERT_EQ(got.cards.size(), 1u);
        EXPECT_EQ(Values(got.cards[0]), std::vector<std::string>{c.stored});
        // One note stands for the whole input, however many characters were replaced, so a text
        // with two of them still gives one.
        ASSERT_EQ(got.csv.notes.size(), 1u);
        EXPECT_NE(got.csv.notes[0].find("at line 2, column 1: "), std::string::npos)
            << got.csv.notes[0];
        const std::vector<std::string> refused =
            Refused(std::string("h\r\n") + c.text + "\r\n", TransferOptions{});
        // A value is refused once, at its first character without a form. A text with quotes on
        // both sides therefore gives one line, which names the opening quote.
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find(std::string("has no code page 437 form (--transliterate ") +
                                  c.without + ")"),
                  std::string::npos)
            << refused[0];
    }

    // The count and the first, in the stored length; a control is no letter
    // and has no nearest form.
    TransferOptions options;
    options.transliterate = true;
    const Read got = ReadCards(
        "h\r\n\xE2\x80\x9CO\xE2\x80\x99"
        "B\xE2\x80\x9D,\xE2\x82\xAC"
        "1\r\n",
        options);
    EXPECT_EQ(Values(got.cards[0]), (std::vector<std::string>{"\"O'B\"", "EUR1"}));
    // Three characters of the first value and one of the second make the 4. The place and the
    // example belong to the first of them.
    EXPECT_EQ(got.csv.notes,
              std::vector<std::string>{"4 characters without a code page 437 form became their "
                                       "nearest, the first at line 2, column 1: \"\xE2\x80\x9C\" "
                                       "became \"\"\""});
    // The length is measured after the replacement: 24 letters and one euro sign are 25 characters
    // in the input, but the sign becomes "EUR" and the value 27.
    EXPECT_EQ(Refused("h\r\n" + std::string(24, 'w') + "\xE2\x82\xAC\r\n", options),
              std::vector<std::string>{"line 2, column 1: 27 characters, more than the field's "
                                       "25 (--truncate cuts them)"});
    EXPECT_EQ(Refused("h\r\na\tb\r\n", options),
              std::vector<std::string>{
                  "line 2, column 1: U+0009 (tab) (character 2) has no code page 437 form"});
}

// Every refused value, one line each, the first 20 kept and the rest
// counted; the hint at --encoding is given once.
TEST(CardCsvReader, EveryRefusalInOneRun) {
    std::string input =
        "Name,Town\r\nAnn,Le\xE9"
        "ds\r\n" +
        std::string(26, 'w') + ",caf\xE9\r\n\xE2\x82\xAC,ok\r\n";
    EXPECT_EQ(Refused(input, {}),
              (std::vector<std::string>{
                  "line 2, column 2: not valid UTF-8 (character 3); if the file is not UTF-8, "
                  "name its character set with --encoding (such as windows-1252)",
                  "line 3, column 1: 26 characters, more than the field's 25 (--truncate cuts "
                  "them)",
                  "line 3, column 2: not valid UTF-8 (character 4)",
                  "line 4, column 1: \"\xE2\x82\xAC\" (character 1) has no code page 437 form "
                  "(--transliterate makes it \"EUR\")"}));

    for (int i = 0; i < 30; ++i) input += "x,\"a\nb\"\r\n";
    const std::vector<std::string> lines = Refused(input, {});
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[19],
              "line 35, column 2: a line break inside a value (--join-lines makes it a "
              "blank)");
    // 4 and 30 refusals make 34, of which 20 are kept.
    EXPECT_EQ(lines[20], "and 14 more");

    // A broken quote ends the reading, after what was refused before it.
    EXPECT_EQ(Refused("h\r\n" + std::string(26, 'w') + "\r\n\"x\r\ny\r\n", {}),
              (std::vector<std::string>{
                  "line 2, column 1: 26 characters, more than the field's 25 (--truncate cuts "
                  "them)",
                  "line 3, column 1: a quote opened here is never closed"}));
}

TEST(CardCsvReader, TheHeaderChoosesTheDelimiter) {
    const std::string semicolons =
        "line 1 holds semicolons and no comma: the columns are taken as "
        "separated by \";\" (--delimiter gives another)";
    const std::string tabs =
        "line 1 holds tabs and no comma: the columns are taken as separated "
        "by tabs (--delimiter gives another)";
    // The choice is made from the header alone and by what stands outside quotes. A comma anywhere
    // outside quotes keeps the comma, even beside a semicolon, and so does a missing header row.
    // The user is told only when the delimiter was guessed; one that was given, or the plain
    // comma, brings no note.
    const struct {
        const char* name;
        std::string input;
        std::optional<char> delimiter;
        bool header;
        std::vector<std::string> card;
        std::vector<std::string> notes;
    } cases[] = {
        {"semicolons", "Name;Tel\r\nAnn;1,5\r\n", std::nullopt, true, {"Ann", "1,5"}, {semicolons}},
        {"tabs", "Name\tTel\nAnn\t1\n", std::nullopt, true, {"Ann", "1"}, {tabs}},
        {"a comma in quotes is no comma",
         "\"a,b\";c\r\nx;y\r\n",
         std::nullopt,
         true,
         {"x", "y"},
         {semicolons}},
        {"a semicolon in quotes is none", "\"a;b\"\r\nx;y\r\n", std::nullopt, true, {"x;y"}, {}},
        {"a comma anywhere keeps the comma",
         "Name;Tel,Fax\r\nAnn;1\r\n",
         std::nullopt,
         true,
         {"Ann;1"},
         {}},
        {"--delimiter given wins", "Name;Tel\r\nAnn;1\r\n", ',', true, {"Ann;1"}, {}},
        {"without a header row, a comma", "Ann;1\r\n", std::nullopt, false, {"Ann;1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferOptions options;
        options.delimiter = c.delimiter;
        options.header = c.header;
        const Read got = ReadCards(c.input, options);
        // A wrong delimiter would still give one card, only with other values, so the count is
        // just the ground for the index below.
        ASSERT_EQ(got.cards.size(), 1u);
        EXPECT_EQ(Values(got.cards[0]), c.card);
        EXPECT_EQ(got.csv.notes, c.notes);
    }
}

TEST(CardCsvReader, AHeaderThatDiffersFromTheTitles) {
    FieldTitles titles;
    // Blank titles, not the code 0 of a fresh record: fields 3 and 5 to 13 stay without a title.
    for (int k = 1; k <= kFieldCount; ++k) titles.SetTitle(k, "");
    titles.SetTitle(1, "First name");
    titles.SetTitle(2, "Last name");
    // "Postcode and town" cut to 14 characters is this title, so the longer name in the first case
    // below has to count as the same.
    titles.SetTitle(4, "Postcode and t");  // cut from a longer name
    const CardsThere there{0, &titles};
    const std::string hints =
        " (--columns takes the columns in another order; --no-header reads the first row as a "
        "card)";
    // The first difference is reported and the others are not: with the two names swapped, columns
    // 1 and 2 both differ and one note comes out. "Field 3" over an untitled field is no
    // difference, nor is a header with fewer columns than the card has fields. A difference is a
    // note and not an error, so the card is read all the same.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"First name,Last name,Field 3,Postcode and town", {}},
        {"First name,Last name", {}},
        {"Last name,First name",
         {"the header differs from the titles: column 1 is \"Last name\", field 1 is titled "
          "\"First name\"" +
          hints}},
        {"Ann,Lee",
         {"the header differs from the titles: column 1 is \"Ann\", field 1 is titled \"First "
          "name\"" +
          hints}},
        {"First name,Last name,Town",
         {"the header differs from the titles: column 3 is \"Town\", field 3 has no title" +
          hints}},
    };
    for (const auto& [header, notes] : cases) {
        SCOPED_TRACE(header);
        const Read got = ReadCards(header + "\r\nx\r\n", {}, SIZE_MAX, there);
        EXPECT_EQ(got.csv.notes, notes);
        EXPECT_FALSE(got.csv.titles);  // kept
        EXPECT_EQ(got.cards.size(), 1u);
    }
    // Columns chosen by name are no difference.
    TransferOptions options;
    // The columns are looked up by the header's own names, so that these differ from the titles
    // "First name" and "Last name" tells nothing about a mistake.
    options.columns = "Surname,Given";
    EXPECT_EQ(ReadCards("Given,Surname\r\nAnn,Lee\r\n", options, SIZE_MAX, there).csv.notes,
              std::vector<std::string>{});
}

TEST(CardCsvReader, TruncateSaysWhatItCut) {
    TransferOptions options;
    options.truncate = true;
    const std::string w26(26, 'w');
    // A single cut is worded in the singular and gives its place; with more, as below, the note
    // gives the count and the place of the first.
    EXPECT_EQ(ReadCards("a,b\r\nx\r\ny," + w26 + "\r\n", options).csv.notes,
              std::vector<std::string>{"1 value longer than its field was cut to fit, at line 3, "
                                       "column 2"});
    // Two cuts in fields of different width: 26 letters in field 1, which holds 25, and "abcd" in
    // field 10, which holds 3 and keeps "abc".
    const Read got = ReadCards("a,b\r\n" + w26 + "\r\n,,,,,,,,,abcd\r\n", options);
    EXPECT_EQ(Values(got.cards[1]),
              (std::vector<std::string>{"", "", "", "", "", "", "", "", "", "abc"}));
    EXPECT_EQ(got.csv.notes,
              std::vector<std::string>{"2 values longer than their fields were cut to fit, the "
                                       "first at line 2, column 1"});
    // The rows ",," and "," are the two passed over. ";;" is no row of delimiters while the
    // delimiter is the comma, but a value of two semicolons.
    EXPECT_EQ(ReadCards("a\r\n,,\r\n;;\r\nx\r\n,\r\n", {}).csv.notes,
              std::vector<std::string>{"2 rows of only delimiters were passed over"});
}

// One-letter rows, as "yes a" writes them, until far past the limit.
class EndlessRows : public ByteSource {
  public:
    explicit EndlessRows(char letter = 'a') : letter_(letter) {}

  private:
    // Even positions give the letter and odd ones a line feed, so each row is two bytes. The
    // position lives on between calls, so a block of odd length is carried on correctly by the
    // next one. It may run past the limit within a call, as the end is tested only at the start of
    // one.
    std::size_t ReadSome(char* buf, std::size_t n) override {
        if (at_ >= kFarPast) return 0;
        for (std::size_t i = 0; i < n; ++i, ++at_) buf[i] = at_ % 2 == 0 ? letter_ : '\n';
        return n;
    }
    // 262144 bytes are 131072 rows, about four times the card limit. A reader that missed the
    // limit would still come to an end and fail the checks instead of running on forever.
    static constexpr std::uint64_t kFarPast = 1 << 18;
    char letter_;
    std::uint64_t at_ = 0;
};

// The first card past the limit is refused at its line, and the input is
// read no further than a block past it.
TEST(CardCsvReader, TheLimitStopsTheReading) {
    for (const int before : {0, 32766, kMaxRecordNumber}) {
        SCOPED_TRACE(before);
        EndlessRows input;
        CardSink sink;
        try {
            ReadCardCsv(input, {}, {before, nullptr}, sink);
            ADD_FAILURE() << "no error";
        } catch (const InputRefused& refused) {
            EXPECT_EQ(refused.refusals.Lines(),
                      std::vector<std::string>{
                          "line " + std::to_string(kMaxRecordNumber - before + 2) +
                          ": the cards would number 32768, past the limit of 32767"});
        }
        const auto room = static_cast<std::size_t>(kMaxRecordNumber - before);
        // The cards that fit have already reached the sink when the exception comes. Whoever
        // catches it therefore cannot take the sink for empty and has to discard what it holds.
        EXPECT_EQ(sink.held().size(), room * kRecordSize);
        // Header, cards and the first card too many are room + 2 rows of two bytes each; beyond
        // them the reader may have taken in one block of 65536 bytes.
        EXPECT_LE(input.count(), (room + 2) * 2 + (1 << 16));
    }
    // Every row refused: the limit stops the reading all the same, and only
    // the first refusals are kept.
    EndlessRows input('\xFF');
    CardSink sink;
    try {
        ReadCardCsv(input, {}, {}, sink);
        ADD_FAILURE() << "no error";
    } catch (const InputRefused& refused) {
        // The header, every card, and the first card too many.
        EXPECT_EQ(refused.refusals.count(), kMaxRecordNumber + 2);
        const std::vector<std::string> lines = refused.refusals.Lines();
        // The kept refusals and one line for the rest make 21 lines. The first is the header's and
        // carries the hint at --encoding, so the second, checked next, has none. The last stands
        // for 32769 - 20 = 32749 refusals.
        ASSERT_EQ(lines.size(), Refusals::kKept + 1);
        EXPECT_EQ(lines[1], "line 2, column 1: not valid UTF-8 (character 1)");
        EXPECT_EQ(lines.back(), "and " + std::to_string(kMaxRecordNumber + 2 - 20) + " more");
    }
    EXPECT_LE(input.count(), (kMaxRecordNumber + 2) * 2 + (1 << 16));
}

// A fresh record holds code 0 throughout, so each field is first set to an empty text to give it
// its fill of blanks. A card made here is therefore a blank one, which differs in its bytes from a
// CardRecord that was never written.
CardRecord CardOf(std::vector<std::pair<int, std::string>> fields) {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, "");
    for (auto& [k, v] : fields) card.SetField(k, v);
    return card;
}

TEST(CardCsvWriter, Rows) {
    CardRecord zeros;  // never written: code 0 throughout
    // The length is given because the literal alone would end at its zero byte and leave only "a".
    CardRecord inner = CardOf({{1, std::string("a\0b", 3)}});
    // Thirteen fields make twelve delimiters in each row. The codes 01, 0A, 0D, 7F and FF come out
    // as the pictures that code page 437 has for them, so a stored 0A cannot break the row in two
    // and needs no quotes.
    const std::pair<CardRecord, std::string> cases[] = {
        // A blank card starts with "": a row of only delimiters is passed over.
        {CardOf({}), "\"\",,,,,,,,,,,,\r\n"},
        {zeros, "\"\",,,,,,,,,,,,\r\n"},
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
    // The field list chooses what is written: with field 2 alone there is no delimiter in the row,
    // and the row is just that value.
    const int one[] = {2};  // a lone blank value is "": an empty line would be no card
    for (const auto& [card, row] :
         {std::pair{CardOf({}), "\"\"\r\n"}, {zeros, "\"\"\r\n"}, {CardOf({{2, "x"}}), "x\r\n"}}) {
        // The writer adds to the end of the text it is given, so each expected row needs an empty
        // start.
        out.clear();
        AppendCardRow(out, card, ',', one);
        EXPECT_EQ(out, row);
    }
    out.clear();
    // What needs quotes depends on the delimiter: with a semicolon, "a;b" is quoted and "a,b" is
    // left bare, the reverse of the comma case above.
    AppendCardRow(out, CardOf({{1, "a;b"}, {2, "a,b"}}), ';');
    EXPECT_EQ(out, "\"a;b\";a,b;;;;;;;;;;;\r\n");
    out.clear();  // a blank delimiter: code 0 inside a value is written as a blank
    AppendCardRow(out, inner, ' ');
    EXPECT_EQ(out, "\"a b\"" + std::string(12, ' ') + "\r\n");
    out.clear();  // a tab delimiter: code 9 is its picture, never a tab
    AppendCardRow(out, CardOf({{1, "\ta\"b"}}), '\t');
    EXPECT_EQ(out,
              "\"\xE2\x97\x8B"
              "a\"\"b\"" +
                  std::string(12, '\t') + "\r\n");
}

TEST(CardCsvWriter, HeaderRow) {
    // A field without a title is written as "Field N" under its own number, which the reader turns
    // back into an empty title when it finds it in column N.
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
    // The second to fourth cards all look blank, whether filled with blanks, with code 0 or with
    // two typed blanks, and must still come back as cards. The last holds two quote characters,
    // which are written as six and so cannot be mistaken for the empty value "".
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
    // The step is longer than the 255 codes, so one card is enough: its bytes run 2, 3, up to 255,
    // then 1, and start over until the record is full. Code 0 is left out because the writer turns
    // it into a blank, which would not come back as the same byte.
    for (int start = 1; start <= 255; start += kRecordSize - 1) {
        CardRecord card;
        for (int i = 0; i < kRecordSize; ++i)
            card.bytes[i] = static_cast<std::uint8_t>(1 + (start + i) % 255);
        cards.push_back(card);
    }
    for (int shift = 0; shift < 20; ++shift) {  // every byte at a field's end and start too
        CardRecord card;
        // Steps of 7 go through all 255 codes before they repeat, as 7 and 255 have no common
        // factor. The shift then moves the pattern along, so that the neighbours and field borders
        // of a code change from card to card.
        for (int i = 0; i < kRecordSize; ++i)
            card.bytes[i] = static_cast<std::uint8_t>(1 + (i * 7 + shift) % 255);
        cards.push_back(card);
    }
    cards.push_back(CardOf({}));  // a blank card is a card
    FieldTitles titles;
    for (int i = 0; i < kTitlesSize; ++i) titles.bytes[i] = static_cast<std::uint8_t>(1 + i % 255);
    for (const bool quoteAll : {false, true}) {
        SCOPED_TRACE(quoteAll ? "every value quoted" : "");
        std::string csv;
        AppendHeaderRow(csv, titles, ',', kAllFields, quoteAll);
        for (const CardRecord& c : cards) AppendCardRow(csv, c, ',', kAllFields, quoteAll);

        // Read without titles there, so the header is taken as titles and can be compared as well.
        const Read back = ReadCards(csv, {});
        ASSERT_EQ(back.cards.size(), cards.size());
        // Whole records are compared, not trimmed values, so a wrong fill byte is found too.
        for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(back.cards[i], cards[i]) << i;
        ASSERT_TRUE(back.csv.titles);
        EXPECT_EQ(*back.csv.titles, titles);
        // Values and titles fill their full width, so a single character counted too many would
        // show up here as a cut, or as a refusal before it.
        EXPECT_EQ(back.csv.notes, std::vector<std::string>{});
    }
}

// Long runs of plain letters, which both sides pass over eight at a time,
// with a byte that stops the run at every place in them: the row written
// and read back is the card again, and its fill of blanks and code 0 in
// any mix is dropped.
TEST(CardCsv, PlainRunsStoppedAnywhereRoundTrip) {
    const int k = 12;
    const auto width = static_cast<std::size_t>(CardRecord::Width(k));
    std::vector<CardRecord> cards;
    for (const char stop : {'"', ',', '\x01', '\x82', '\x7F', ' ', ';'}) {
        // The value stays one shorter than its field, so there is always a fill byte behind it and
        // the end of the letters is not the end of the field.
        for (std::size_t at = 0; at + 1 < width; ++at) {
            std::string value(width - 1, 'a');
            value[at] = stop;
            // The second field ends at the stopping byte itself: with the stop at place 2, it
            // holds two letters and the stop. So each byte is tried both inside a run and as the
            // last of a value.
            cards.push_back(CardOf({{k, value}, {k + 1, value.substr(0, at + 1)}}));
        }
    }
    for (std::size_t fill = 0; fill <= 16; ++fill) {
        CardRecord card = CardOf({{k, std::string(width - fill, 'b')}});
        const auto start = static_cast<std::size_t>(CardRecord::Offset(k));
        // The bytes are set directly, as SetField would fill with blanks alone. Every place whose
        // index divides by 3 gets code 0 and the others a blank, so the writer has to find the end
        // of the value through both kinds of fill.
        for (std::size_t i = width - fill; i < width; ++i) card.bytes[start + i] = i % 3 ? ' ' : 0;
        cards.push_back(card);
    }
    std::string csv;
    AppendHeaderRow(csv, FieldTitles{}, ',');
    for (const CardRecord& c : cards) AppendCardRow(csv, c, ',');
    const Read back = ReadCards(csv, {});
    ASSERT_EQ(back.cards.size(), cards.size());
    // The last 17 cards, one for each fill from 0 to 16, are left out here: their code 0 comes
    // back as a blank, so their bytes may differ. Adding 17 to i, not taking it from the unsigned
    // size, keeps the bound from wrapping.
    for (std::size_t i = 0; i + 17 < cards.size(); ++i) EXPECT_EQ(back.cards[i], cards[i]) << i;
    for (std::size_t fill = 0; fill <= 16; ++fill) {
        // Eleven empty places stand for fields 1 to 11, and the letters follow as field 12. Values
        // drops the fill and the empty field 13, which leaves just these twelve.
        std::vector<std::string> values(k - 1, "");
        values.push_back(std::string(width - fill, 'b'));
        EXPECT_EQ(Values(back.cards[cards.size() - 17 + fill]), values) << fill;
    }
}

// Whether the text is rows of quoted values only, as a strict RFC 4180
// reader takes them: each value in quotes with its quotes doubled, a comma
// between, CR LF after each row.
bool AllQuoted(std::string_view csv) {
    std::size_t i = 0;
    while (i < csv.size()) {
        // One round for each value. A comma goes on to the next value of the same row, and CR LF
        // leaves this loop for the next row. A value that does not open with a quote ends the
        // check.
        for (;;) {
            if (csv[i++] != '"') return false;
            for (;; ++i) {
                if (i >= csv.size()) return false;
                if (csv[i] != '"') continue;
                // Two quotes in a row are one quote character of the value: this step and the
                // loop's own go past both. A single one closes the value, and the text running out
                // before it means that the quote was left open.
                if (i + 1 < csv.size() && csv[i + 1] == '"') {
                    ++i;
                    continue;
                }
                break;
            }
            ++i;  // the closing quote
            if (i < csv.size() && csv[i] == ',') {
                ++i;
                continue;
            }
            // The row end is needed after the last row too, and an LF alone does not count.
            if (csv.substr(i, 2) != "\r\n") return false;
            i += 2;
            break;
        }
    }
    // Text without any rows comes out as true, so a caller has to know that something was written.
    return true;
}

TEST(CardCsvWriter, QuoteAll) {
    std::string out;
    // None of the first three values would need quotes by itself, and the nine empty fields get a
    // pair each, so no value of the row is bare.
    AppendCardRow(out, CardOf({{1, "007"}, {2, "3/14/1970"}, {3, "=1+1"}, {4, "say \"hi\""}}), ',',
                  kAllFields, true);
    EXPECT_EQ(
        out,
        "\"007\",\"3/14/1970\",\"=1+1\",\"say \"\"hi\"\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"\"\r\n");
    EXPECT_TRUE(AllQuoted(out));
    out.clear();
    // Titles that were never set still give the names "Field 1" to "Field 13", and the quotes go
    // around those as well.
    AppendHeaderRow(out, FieldTitles{}, ',', kAllFields, true);
    EXPECT_TRUE(AllQuoted(out)) << out;
    // The bare b after the comma must be caught, or the two checks above would prove nothing.
    EXPECT_FALSE(AllQuoted("\"a\",b\r\n"));  // the check itself
}

}  // namespace
}  // namespace tabulon::cli
