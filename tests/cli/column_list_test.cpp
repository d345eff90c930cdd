// --columns through the CSV reader: which column each field takes, and
// what the list cannot be used for, told by the entry concerned.

#include "cli/column_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "cli/card_csv_reader.hpp"
#include "store/card_sink.hpp"

namespace tabulon::cli {
namespace {

using Cards = std::vector<std::vector<std::string>>;

// Each card's fields without fill blanks, as short as its last value; or
// the refusal, "line L, column C: ..." for the input, the bare message for
// the list.
struct Read {
    Cards cards;
    std::string error;
};

Read ReadWith(std::string_view list, std::string_view text, bool header = true) {
    Read r;
    try {
        TransferOptions options;
        options.header = header;
        options.columns = std::string(list);
        CardSink sink;
        StringSource source(text);
        ReadCardCsv(source, options, {}, sink);
        const std::string records(sink.held());
        for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
            std::vector<std::string> card;
            for (int k = 1; k <= kFieldCount; ++k) {
                std::string v = records.substr(at + CardRecord::Offset(k), CardRecord::Width(k));
                card.push_back(v.erase(v.find_last_not_of(' ') + 1));
            }
            while (!card.empty() && card.back().empty()) card.pop_back();
            r.cards.push_back(card);
        }
    } catch (const ColumnError& e) {
        r.error = e.message;
    } catch (const InputRefused& refused) {
        r.error = refused.refusals.Lines().front();
    }
    return r;
}

TEST(Columns, ChooseByNameOrNumber) {
    const std::string input =
        "Name,Town,E-mail,Phone,E-mail,\"Post, code\"\r\n"
        "Ann,Leeds,a@x,0113,b@x,LS1\r\n"
        "Bob,York\r\n";
    const struct {
        const char* list;
        Cards cards;
        std::string error = "";
    } cases[] = {
        {"Phone,Name", {{"0113", "Ann"}, {"", "Bob"}}},
        {"2,1", {{"Leeds", "Ann"}, {"York", "Bob"}}},
        {"Name, 4 ", {{"Ann", "0113"}, {"Bob"}}},  // blanks around an entry are no part of it
        {",Town,,Name", {{"", "Leeds", "", "Ann"}, {"", "York", "", "Bob"}}},
        {"\"Post, code\",Name", {{"LS1", "Ann"}, {"", "Bob"}}},
        {"Name,Name", {{"Ann", "Ann"}, {"Bob", "Bob"}}},
        {"5", {{"b@x"}, {}}},  // a name there twice, chosen by its number
        {"Name,Mobile", {}, "\"Mobile\" is not in the header"},
        {"name", {}, "\"name\" is not in the header"},
        {"\x1B[2J\tx", {}, "\"<U+001B>[2J<U+0009>x\" is not in the header"},  // named, not sent
        {"E-mail",
         {},
         "\"E-mail\" stands twice in the header, as columns 3 and 5; give its number instead"},
        {"1,7", {}, "column 7 is past the last column, 6"},
        {"99999999999", {}, "column 2147483647 is past the last column, 6"},
        {"1,1,1,1,1,1,1,1,1,1,1,1,1,1", {}, "14 entries, more than the 13 fields of a card"},
        {"0", {}, "column 0: columns are numbered from 1"},
        {",,", {}, "no entry chooses a column"},
        {"", {}, "no entry chooses a column"},
        {"\"Name", {}, "entry 1: a quote opened here is never closed"},
        {"Name\nTown", {}, "the list of columns is one line, without a line break"},
        {"Name\rTown", {}, "the list of columns is one line, without a line break"},
        // A value refused names the column in the file and the field it was for.
        {",,,,,,,,,Town",
         {},
         "line 2, column 2: 5 characters, more than field 10's 3 (--truncate cuts them)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const Read got = ReadWith(c.list, input);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.cards, c.cards);
    }
}

TEST(Columns, RowsAreCheckedAgainstTheHeader) {
    // A row wider than the header has lost its alignment somewhere.
    EXPECT_EQ(ReadWith("1", "a,b\r\nx,y\r\nx,y,z\r\n").error,
              "line 3, column 3: 3 columns, more than the 2 of the header");
    // Many columns are no fault with --columns; bytes not valid in a column
    // left out are still refused, since they show the wrong character set.
    std::string wide(40, ',');
    EXPECT_EQ(ReadWith("41", "h" + wide + "\r\nx" + wide + "z\r\n").cards, Cards{{"z"}});
    EXPECT_EQ(ReadWith("1", "a,b\r\nx,\xE9\r\n").error,
              "line 2, column 2: not valid UTF-8 (character 1); if the file is not UTF-8, name its "
              "character set with --encoding (such as windows-1252)");
}

TEST(Columns, WithoutAHeaderByNumberOnly) {
    const std::string input = "a,b,c\r\nd\r\n";
    EXPECT_EQ(ReadWith("3,,1", input, false).cards, (Cards{{"c", "", "a"}, {"", "", "d"}}));
    EXPECT_EQ(ReadWith("3,4", input, false).error, "column 4 is past the last column, 3");
    EXPECT_EQ(ReadWith("1,Town", input, false).error,
              "\"Town\" is a name, but without a header row (--no-header) the columns are given "
              "by number");
    EXPECT_EQ(ReadWith("7", "", false).cards, Cards{});  // no rows, no cards, no refusal
}

}  // namespace
}  // namespace tabulon::cli
