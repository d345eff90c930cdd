// The CSV files people have, written by spreadsheets, databases and address
// books, through the real binary: each import as a user types it, with what
// TABULON says and what it stores; and export for spreadsheets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/command_run.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

// Fields 1 to 13 in code page 437, the rest blank.
std::string Card(const std::vector<std::string>& fields) {
    // Fields are numbered from 1 and the vector from 0, hence fields[k - 1]. The size is tested
    // before the element is read, so a list of two gives blanks for fields 3 to 13 and is not read
    // past its end. Entries beyond kFieldCount are ignored.
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k)
        card.SetField(k, static_cast<std::size_t>(k) <= fields.size() ? fields[k - 1] : "");
    // The length is passed because the record is a block of fixed size: a zero byte in it must not
    // end the string early.
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

std::string Titles(const std::vector<std::string>& titles) {
    // Built like a card, with the titles not given set to empty, so the result is a whole titles
    // file whatever the length of the list.
    FieldTitles t;
    for (int k = 1; k <= kFieldCount; ++k)
        t.SetTitle(k, static_cast<std::size_t>(k) <= titles.size() ? titles[k - 1] : "");
    return std::string(reinterpret_cast<const char*>(t.bytes.data()), kTitlesSize);
}

CommandRun In(const TempDir& d, std::vector<std::string> args) {
    // The directory option has to stand before the command name, so it goes in at the front:
    // {"import", "people.csv"} becomes -C, the path, import, people.csv. The vector is taken by
    // value, which leaves the caller's list unchanged.
    args.insert(args.begin(), {"-C", d.path()});
    return RunTabulon(args);
}

struct ImportCase {
    const char* name;
    std::string file;                      // people.csv
    std::vector<std::string> args;         // before the file's name
    std::string err;                       // all of standard error
    // An empty list also sets the exit status the test expects: 1 for a refused import, 0
    // otherwise.
    std::vector<std::string> cards;        // the record file's cards; none when refused
    std::vector<std::string> titles = {};  // the titles there before
};

TEST(SpreadsheetFilesE2E, EachImportAsAUserTypesIt) {
    const std::string f = "tabulon: people.csv: ";
    std::string many = "Name\r\n";
    for (int i = 0; i < 25; ++i) many += "caf\xE9\r\n";
    // Some literals are split after \x99 because a hex escape takes in the hex digits that follow
    // it, and the B of "Brien" is one. The UTF-16 file contains zero bytes, so its length, 24, is
    // given. Expected cards are in code page 437, where \x82 is e with an acute accent and \x89 is
    // e with a diaeresis.
    const ImportCase cases[] = {
        {"a curly apostrophe",
         "Name\r\nO\xE2\x80\x99"
         "Brien\r\n",
         {},
         f + "line 2, column 1: \"\xE2\x80\x99\" (character 2) has no code page 437 form "
             "(--transliterate makes it \"'\")\n",
         {}},
        {"a curly apostrophe, a dash and an ellipsis, transliterated",
         "Name\r\nO\xE2\x80\x99"
         "Brien \xE2\x80\x93 wait\xE2\x80\xA6\r\n",
         {"--transliterate"},
         f + "3 characters without a code page 437 form became their nearest, the first at "
             "line 2, column 1: \"\xE2\x80\x99\" became \"'\"\n",
         {Card({"O'Brien - wait..."})}},
        {"a spreadsheet's semicolons",
         "Name;Tel\r\nAnn;0113 496\r\n",
         {},
         f + "line 1 holds semicolons and no comma: the columns are taken as separated by "
             "\";\" (--delimiter gives another)\n",
         {Card({"Ann", "0113 496"})}},
        {"a semicolon file with --delimiter given",
         "Name;Tel\r\nAnn;0113 496\r\n",
         {"--delimiter", ","},
         "",
         {Card({"Ann;0113 496"})}},
        {"tabs",
         "Name\tTel\nAnn\t0113\n",
         {},
         f + "line 1 holds tabs and no comma: the columns are taken as separated by tabs "
             "(--delimiter gives another)\n",
         {Card({"Ann", "0113"})}},
        {"an accent typed on a Mac", "Name\r\nCafe\xCC\x81\r\n", {}, "", {Card({"Caf\x82"})}},
        {"UTF-16 with its byte-order mark",
         std::string("\xFF\xFEN\0a\0m\0e\0\r\0\n\0Z\0o\0\xEB\0\r\0\n\0", 24),
         {},
         "",
         {Card({"Zo\x89"})}},
        {"windows-1252 without --encoding",
         "Name\r\nJos\xE9\r\n",
         {},
         f + "line 2, column 1: not valid UTF-8 (character 4); if the file is not UTF-8, name "
             "its character set with --encoding (such as windows-1252)\n",
         {}},
        {"quotes inside a value",
         "Item,Size\r\n12\" pizza,5'10\"\r\n",
         {},
         "",
         {Card({"12\" pizza", "5'10\""})}},
        {"text after a closing quote",
         "Name\r\n\"a\"b\r\n",
         {},
         f + "line 2, column 1: text after the closing quote of a value\n",
         {}},
        {"values cut",
         "Name\r\n" + std::string(30, 'x') + "\r\n",
         {"--truncate"},
         f + "1 value longer than its field was cut to fit, at line 2, column 1\n",
         {Card({std::string(25, 'x')})}},
        {"a header in another order",
         "Last name,First name\r\nLee,Ann\r\n",
         {},
         f + "the header differs from the titles: column 1 is \"Last name\", field 1 is titled "
             "\"First name\" (--columns takes the columns in another order; --no-header reads "
             "the first row as a card)\n",
         {Card({"Lee", "Ann"})},
         {"First name", "Last name"}},
        {"no header row",
         "Ann,Lee\r\nBob,Hay\r\n",
         {},
         f + "the header differs from the titles: column 1 is \"Ann\", field 1 is titled "
             "\"First name\" (--columns takes the columns in another order; --no-header reads "
             "the first row as a card)\n",
         {Card({"Bob", "Hay"})},
         {"First name", "Last name"}},
        {"rows of only delimiters",
         "Name;Tel\r\n;\r\nAnn;1\r\n;;\r\n",
         {},
         f +
             "line 1 holds semicolons and no comma: the columns are taken as separated by "
             "\";\" (--delimiter gives another)\n" +
             f + "2 rows of only delimiters were passed over\n",
         {Card({"Ann", "1"})}},
        {"every problem in one run",
         many,
         {},
         [&] {
             std::string err = f +
                               "line 2, column 1: not valid UTF-8 (character 4); if the file is "
                               "not UTF-8, name its character set with --encoding (such as "
                               "windows-1252)\n";
             for (int line = 3; line <= 21; ++line)
                 err += f + "line " + std::to_string(line) +
                        ", column 1: not valid UTF-8 (character 4)\n";
             return err + f + "and 5 more\n";
         }(),
         {}},
    };
    std::vector<ImportCase> all(std::begin(cases), std::end(cases));
    // This copies whichever case is last in the table, so the case with many problems must stay at
    // the end. A case added after it would be the one repeated as a dry run.
    ImportCase dryRun = all.back();  // a dry run refuses as the import does
    dryRun.name = "every problem in one run, in a dry run";
    dryRun.args = {"--dry-run"};
    all.push_back(dryRun);
    for (const ImportCase& c : all) {
        SCOPED_TRACE(c.name);
        // A new directory for each case keeps the cards and titles of one import from reaching the
        // next.
        TempDir d;
        // Without this file there are no titles to compare the header with, so the cases that give
        // none expect no message about a differing header.
        if (!c.titles.empty()) d.Write("setdata.dat", Titles(c.titles));
        d.Write("people.csv", c.file);
        std::vector<std::string> args{"import"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("people.csv");
        const CommandRun run = In(d, args);
        // The whole of standard error is compared, so an extra warning fails the case just as a
        // missing one does.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.cards.empty() ? 1 : 0);
        std::string cards;
        for (const std::string& card : c.cards) cards += card;
        // A record file that does not exist counts as an empty one here, so a refused import
        // passes whether it leaves no file or one without cards.
        EXPECT_EQ(d.Exists("zapis.dat") ? d.Read("zapis.dat") : "", cards);
    }
}

TEST(SpreadsheetFilesE2E, ExportForSpreadsheets) {
    TempDir d;
    d.Write("setdata.dat", Titles({"Name", "Code", "Born"}));
    d.Write("zapis.dat", Card({"Jos\x82", "007", "3/14/1970"}) + Card({"=1+1"}));
    CommandRun run = In(d, {"export", "--quote-all", "--columns", "1,2,3"});
    EXPECT_EQ(run.status, 0) << run.err;
    // With --quote-all the blank fields are quoted too, so the second card ends in two pairs of
    // quotes. Its "=1+1" comes out unchanged, and \x82 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(run.out,
              "\"Name\",\"Code\",\"Born\"\r\n\"Jos\xC3\xA9\",\"007\",\"3/14/1970\"\r\n"
              "\"=1+1\",\"\",\"\"\r\n");

    run = In(d, {"export", "--encoding", "windows-1252", "--columns", "1,2"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The same letter is the single byte E9 in windows-1252. The second card has no code, so its
    // row ends with the comma.
    EXPECT_EQ(run.out, "Name,Code\r\nJos\xE9,007\r\n=1+1,\r\n");
    run = In(d, {"export", "--encoding", "UTF-16", "--no-header", "--columns", "2"});
    // The length is given because of the zero bytes: 2 for the byte-order mark, 6 for 007, 4 for
    // the line end, 4 for the two quotes and 4 for the last line end make 20. The literal is split
    // so that the digits are not read as part of the escapes before them. The second card's blank
    // code is written as a pair of quotes, not as an empty line.
    EXPECT_EQ(run.out, std::string("\xFF\xFE"
                                   "0\0"
                                   "0\0"
                                   "7\0\r\0\n\0\"\0\"\0\r\0\n\0",
                                   20));

    // A card the character set cannot hold: refused by card and field,
    // nothing written, unless --transliterate.
    d.Write("zapis.dat", Card({"Ann", "\x01"}) + Card({"Bob"}) + Card({"", "", "\xF7 1"}));
    run = In(d, {"export", "--encoding", "windows-1252"});
    EXPECT_EQ(run.status, 1);
    // Card 2 has a form in windows-1252, yet its row is not written either: one card that cannot
    // be converted holds back the whole export. Both failing cards are still named in the same
    // run.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "tabulon: card 1, field 2: \"\xE2\x98\xBA\" has no form in windows-1252 "
              "(--transliterate gives its nearest)\n"
              "tabulon: card 3, field 3: \"\xE2\x89\x88\" has no form in windows-1252 "
              "(--transliterate gives its nearest)\n");
    run = In(d, {"export", "--encoding", "windows-1252", "--transliterate", "--no-header"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The two characters are in cards 1 and 3, and the message gives the place of the first alone.
    EXPECT_EQ(run.err,
              "tabulon: 2 characters without a form in windows-1252 became their nearest, the "
              "first in card 1\n");
    // The first 7 bytes cover "Ann", the replacement ":)" and the comma after each. What the
    // character in card 3 becomes is not compared here.
    EXPECT_EQ(run.out.substr(0, 7), "Ann,:),");
}

}  // namespace
}  // namespace tabulon::test
