// Address books as people have them, through the real binary: the examples
// of the README and the manual page as a user types them, each refusal of
// the options that choose columns, character sets and joined lines with its
// status, and export's chosen fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "cli/address_books.hpp"
#include "e2e/command_run.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

// Names and contents of a directory's files. The map sorts by name, so two snapshots compare equal
// whatever order the directory is listed in.
std::map<std::string, std::string> Files(const TempDir& d) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
        files[e.path().filename()] = d.Read(e.path().filename());
    return files;
}

// Puts "-C" and the directory in front of the arguments, so the command works on the test's own
// files and not on those of the current directory. `args` is taken by value because it is changed
// here.
CommandRun In(const TempDir& d, std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", d.path()});
    return RunTabulon(args);
}

TEST(AddressBooksE2E, ADesktopClientsExportInWindows1252) {
    TempDir d;
    d.Write("contacts.csv", DesktopClientExport());
    // The directory has no titles yet, so the header supplies them without --titles-from-header.
    // The text is not UTF-8 and one note runs over several lines, which is why both --encoding and
    // --join-lines are needed.
    CommandRun run = In(d, {"import", "--encoding", "windows-1252", "--join-lines", "--columns",
                            std::string(kDesktopClientColumns), "contacts.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Warnings leave the status at 0 and go to the error output alone. "Home Postal Code" has 16
    // characters and loses its last two.
    EXPECT_EQ(run.err,
              "tabulon: contacts.csv: line 1, column 34: the title \"Home Postal Code\" is cut to "
              "14 characters\n"
              "tabulon: contacts.csv: 1 value of several lines was joined into one line\n");
    run = In(d, {"export"});
    // Export writes UTF-8 whatever the import read: the "é" comes back as the bytes C3 A9. A field
    // without a title appears as "Field 6", and the joined note has blanks where its lines met.
    EXPECT_EQ(run.out,
              "First Name,Last Name,Mobile Phone,Home Street,Home City,Field 6,Home Postal Co,"
              "E-mail Address,Company,Title,Birthday,Home Phone,Notes\r\n"
              "Jos\xC3\xA9,M\xC3\xBCller,07700 900123,12 Mill Lane,Leeds,,LS1 4AB,"
              "jose.muller@example.org,Fair Wind Ltd,Mr.,3/14/1970,0113 496 0000,"
              "Met at the fair. Likes tea. Call after six.\r\n"
              "Zo\xC3\xAB,Brown,07700 900456,,York,,,zoe@example.net,,,,,\r\n");
}

TEST(AddressBooksE2E, AWebServicesExportWithItsTitles) {
    TempDir d;
    FieldTitles old;
    // Every field gets an old title first, so that any one surviving the import would show up as
    // "Old" and its number in the export below.
    for (int k = 1; k <= kFieldCount; ++k) old.SetTitle(k, "Old " + std::to_string(k));
    // 13 titles of 14 bytes each make the 182 bytes of the file.
    d.Write("setdata.dat", std::string(reinterpret_cast<const char*>(old.bytes.data()), 182));
    d.Write("contacts.csv", WebServiceExport());
    // Titles exist already, so here the header's names have to be asked for with
    // --titles-from-header.
    CommandRun run = In(d, {"import", "--join-lines", "--titles-from-header", "--columns",
                            std::string(kWebServiceColumns), "contacts.csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The warnings follow the order of the fields, not of the columns in the file: the phone goes
    // to field 3 and the mail address to field 8, so column 33 is named before column 31.
    EXPECT_EQ(run.err,
              "tabulon: contacts.csv: line 1, column 33: the title \"Phone 1 - Value\" is cut to "
              "14 characters\n"
              "tabulon: contacts.csv: line 1, column 31: the title \"E-mail 1 - Value\" is cut to "
              "14 characters\n"
              "tabulon: contacts.csv: 1 value of several lines was joined into one line\n");
    run = In(d, {"export"});
    // Fields that were given no column lose their old titles as well: field 4 reads "Field 4" and
    // not "Old 4".
    EXPECT_EQ(run.out,
              "Given Name,Family Name,Phone 1 - Valu,Field 4,Field 5,Field 6,Field 7,"
              "E-mail 1 - Val,Field 9,Name Prefix,Birthday,Nickname,Notes\r\n"
              "Priya,Raman,+1 555 0100,,,,,priya@example.com,,Dr.,1985-04-12,Pri,"
              "Plays the cello. Moved in May.\r\n"
              "Tom,Okafor,+1 555 0142,,,,,,,,,,\r\n");
}

// Each refusal: its status, its one line, and nothing written.
TEST(AddressBooksE2E, RefusalsSayWhatIsWrong) {
    TempDir d;
    d.Write("contacts.csv", DesktopClientExport());
    // Two columns of the same name, for the case where a name alone does not say which is meant.
    d.Write("twice.csv", "Name,Phone,Phone\r\nAnn,1,2\r\n");
    const std::string columns(kDesktopClientColumns);
    const struct {
        std::vector<std::string> args;
        int status;
        // Without the last line end, which the comparison adds. Messages of several lines carry
        // the inner ones themselves.
        std::string err;
    } cases[] = {
        {{"--encoding", "nonsense", "contacts.csv"},
         2,
         "tabulon: --encoding: the character set 'nonsense' is not known here; iconv -l lists "
         "those that are (see tabulon --help)"},
        {{"--titles-from-header", "contacts.csv"},
         2,
         "tabulon: --titles-from-header goes with --columns, whose names it takes (see tabulon "
         "--help)"},
        {{"--columns", "First Name,Mobile Fone", "contacts.csv"},
         1,
         "tabulon: contacts.csv: --columns: \"Mobile Fone\" is not in the header"},
        {{"--columns", "1,92", "contacts.csv"},
         1,
         "tabulon: contacts.csv: --columns: column 92 is past the last column, 91"},
        {{"--columns", "Name,Phone", "twice.csv"},
         1,
         "tabulon: twice.csv: --columns: \"Phone\" stands twice in the header, as columns 2 and "
         "3; give its number instead"},
        {{"--columns", columns + ",Categories", "contacts.csv"},
         1,
         "tabulon: contacts.csv: --columns: 14 entries, more than the 13 fields of a card"},
        {{"--columns", "0", "contacts.csv"},
         1,
         "tabulon: --columns: column 0: columns are numbered from 1"},
        {{"--no-header", "--columns", "3,First Name", "contacts.csv"},
         1,
         "tabulon: contacts.csv: --columns: \"First Name\" is a name, but without a header row "
         "(--no-header) the columns are given by number"},
        {{"contacts.csv"},
         1,
         "tabulon: contacts.csv: line 1, column 14: 91 columns, more than the 13 fields of a "
         "card (--columns chooses the ones to take)"},
        {{"--columns", columns, "--join-lines", "contacts.csv"},
         1,
         "tabulon: contacts.csv: line 2, column 1: not valid UTF-8 (character 4); if the file is "
         "not UTF-8, name its character set with --encoding (such as windows-1252)\n"
         "tabulon: contacts.csv: line 2, column 3: not valid UTF-8 (character 2)\n"
         "tabulon: contacts.csv: line 4, column 16: not valid UTF-8 (character 4)\n"
         "tabulon: contacts.csv: line 5, column 1: not valid UTF-8 (character 3)"},
        {{"--columns", columns, "--encoding", "windows-1252", "contacts.csv"},
         1,
         "tabulon: contacts.csv: line 2, column 14: a line break inside a value (--join-lines "
         "makes it a blank)"},
    };
    // Taken once, before the first refusal, and compared after the last. The files must match in
    // name and content, so a data file left behind by any case would show.
    const auto before = Files(d);
    for (const auto& c : cases) {
        std::vector<std::string> args{"import"};
        // Each row lists only what follows the word "import", options first and the file last.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandRun run = In(d, args);
        EXPECT_EQ(run.status, c.status) << c.err;
        // Compares the whole error output, so an extra warning beside the expected refusal fails
        // too.
        EXPECT_EQ(run.err, c.err + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(Files(d), before);
}

// The input comes from standard input, named "-". One value breaks at a CR LF pair and one at a
// lone LF; each counts once, which gives the 2 in the message. The choice "2,1" also swaps the
// columns, which changes nothing in the counts.
TEST(AddressBooksE2E, ADryRunSaysWhatWouldBeJoined) {
    TempDir d;
    const CommandRun run =
        RunTabulon({"-C", d.path(), "import", "--dry-run", "--join-lines", "--columns", "2,1", "-"},
                   {.input = "Name,Note\r\nAnn,\"a\r\nb\"\r\n\"Bob\nLee\",c\r\n"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "2 cards would be added as cards 1 to 2; the counter would be 2\n"
              "the field titles would be taken from the header\n");
    EXPECT_EQ(run.err,
              "tabulon: standard input: 2 values of several lines were each joined into one "
              "line\n");
    // The directory was empty and stays so: neither cards nor titles nor a counter are written by
    // a dry run.
    EXPECT_TRUE(Files(d).empty());
}

// Builds the bytes of one record as the data file holds them. Fields missing at the end of the
// list are set blank, and entries past the 13th are ignored, so Card({}) is a wholly blank card.
std::string Card(const std::vector<std::string>& fields) {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k)
        card.SetField(k, static_cast<std::size_t>(k) <= fields.size() ? fields[k - 1] : "");
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

TEST(AddressBooksE2E, ExportWritesTheChosenFields) {
    TempDir d;
    FieldTitles titles;
    // All titles are blanked first, so the fields not named below have none and export falls back
    // on "Field" and the number.
    for (int k = 1; k <= kFieldCount; ++k) titles.SetTitle(k, "");
    titles.SetTitle(1, "First");
    titles.SetTitle(2, "Last");
    titles.SetTitle(5, "Phone");
    // The same title as field 5 on purpose: the list may then no longer use the name, as a refusal
    // below shows.
    titles.SetTitle(6, "Phone");
    d.Write("setdata.dat", std::string(reinterpret_cast<const char*>(titles.bytes.data()), 182));
    d.Write("zapis.dat",
            Card({"Ann", "Lee", "", "", "1", "2", "", "", "", "", "", "", "a, b"}) + Card({"Bob"}));
    CommandRun run = In(d, {"export", "--columns", "Last,1,13,Field 3"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The note is quoted because it contains the delimiter. The second card has only a first name,
    // so its row is a blank, "Bob" and two more blanks.
    EXPECT_EQ(run.out, "Last,First,Field 13,Field 3\r\nLee,Ann,\"a, b\",\r\n,Bob,,\r\n");
    // A field may be chosen twice. Bob has nothing in field 6, so his row would be a bare ";" and
    // its first value is written as a quoted blank instead.
    run = In(d, {"export", "--no-header", "--delimiter", ";", "--columns", "6,6"});
    EXPECT_EQ(run.out, "2;2\r\n\"\";\r\n");  // a row of only delimiters would be passed over
    // One field: a blank one is "", not an empty line that import would pass
    // over, so every card comes back.
    run = In(d, {"export", "--columns", "Last"});
    EXPECT_EQ(run.out, "Last\r\nLee\r\n\"\"\r\n");
    TempDir back;
    EXPECT_EQ(RunTabulon({"-C", back.path(), "import", "-"}, {.input = run.out}).status, 0);
    // Two cards return. The single column goes into field 1 of the new set, so "Lee" stands there
    // now, and Bob's row gives a blank card and is not dropped.
    EXPECT_EQ(back.Read("zapis.dat"), Card({"Lee"}) + Card({}));

    // Each pair is a list and what is said about it after the common beginning. An empty list and
    // one of a single blank are treated like a gap between two commas.
    const std::pair<std::string, std::string> refusals[] = {
        {"Town", "\"Town\" is not among the field titles"},
        {"Phone",
         "\"Phone\" stands twice among the field titles, as fields 5 and 6; give its "
         "number instead"},
        {"1,14", "field 14 is past the last field, 13"},
        {"1,,2", "an empty entry; export writes only the fields the list names"},
        {"", "an empty entry; export writes only the fields the list names"},
        {" ", "an empty entry; export writes only the fields the list names"},
    };
    for (const auto& [list, err] : refusals) {
        run = In(d, {"export", "--columns", list});
        EXPECT_EQ(run.status, 1) << list;
        // No part of an export may come out before the list has been checked.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tabulon: --columns: " + err + "\n");
    }
}

// Cards and titles out by export --columns in one order and in by import
// --columns in the same order: every byte as it was.
TEST(AddressBooksE2E, ChosenColumnsRoundTripExactly) {
    // The second directory is empty, so the import there takes the titles from the header by
    // itself.
    TempDir from, to;
    std::string records;
    for (int c = 0; c < 3; ++c) {
        CardRecord card;
        // The bytes run through 1 to 255 and then start over, so none is ever 0. The three cards
        // begin with 1, 98 and 195, which makes a mix-up between them visible.
        for (int i = 0; i < kRecordSize; ++i)
            card.bytes[i] = static_cast<std::uint8_t>(1 + (c * 97 + i) % 255);
        records.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    }
    FieldTitles titles;
    // Counts down from 255, so the titles differ from the cards and from each other.
    for (int i = 0; i < kTitlesSize; ++i) titles.bytes[i] = static_cast<std::uint8_t>(255 - i);
    // One title is left blank to check that the name export gives in its place does not come back
    // as a real title.
    titles.SetTitle(7, "");
    const std::string titleBytes(reinterpret_cast<const char*>(titles.bytes.data()), kTitlesSize);
    from.Write("zapis.dat", records);
    from.Write("setdata.dat", titleBytes);
    // Export puts field 13 in column 1 and field 1 in column 13. Import reads the same list as the
    // column for each field, so field 1 takes column 13 and every value returns to its place.
    const std::string reversed = "13,12,11,10,9,8,7,6,5,4,3,2,1";
    const CommandRun out = In(from, {"export", "--columns", reversed});
    // Stops the test here on failure, as importing a broken export would only add errors that say
    // nothing new.
    ASSERT_EQ(out.status, 0) << out.err;
    const CommandRun in =
        RunTabulon({"-C", to.path(), "import", "--columns", reversed, "-"}, {.input = out.out});
    ASSERT_EQ(in.status, 0) << in.err;
    // No warning may appear, since a title cut short or a joined value would mean that something
    // was changed on the way.
    EXPECT_EQ(in.err, "");
    // The records are compared as bytes, so padding counts as much as text.
    EXPECT_EQ(to.Read("zapis.dat"), records);
    EXPECT_EQ(to.Read("setdata.dat"), titleBytes);
}

}  // namespace
}  // namespace tabulon::test
