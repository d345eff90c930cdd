/*
 * Runs whole imports in temporary directories and compares the resulting card files byte for byte
 * with records, counters and titles built by small helpers. A test lays down starting files,
 * passes its input through one of two wrappers that turn an exception into text, then reads the
 * files back. Failure gives the first refusal with its line, or the text of a RunError, and can
 * take a file system that injects faults. Refusal gives the whole list of refusals with their
 * columns, or a ColumnError, on the real file system. A kind of exception that a wrapper does not
 * catch escapes and fails the test.
 */
#include "cli/import_cards.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "cli/address_books.hpp"
#include "cli/command_failure.hpp"
#include "cli/refusals.hpp"
#include "store/card_record.hpp"
#include "store/card_sink.hpp"
#include "store/field_titles.hpp"
#include "support/card_files.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::cli {
namespace {

using test::FaultyFileSystem;
using test::FsCall;
using test::TempDir;

// The other twelve fields are set to "" on purpose: a field never set holds code 0, not blanks,
// and the byte comparison would fail.
std::string Card(const std::string& first) {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, k == 1 ? first : "");
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

// The three files an import may replace. The defaulted comparison lets one expectation show that
// none of them changed.
struct Files {
    std::string records, counter, titles;
    bool operator==(const Files&) const = default;
};

// A missing file reads as "", the same as an empty one, so a test that must tell the two apart
// asks Exists as well.
Files Read(const TempDir& d) {
    return {d.Read("zapis.dat"), d.Read("data.idx"), d.Read("setdata.dat")};
}

// The message of the failure an import raises, or "" when it succeeds.
std::string Failure(const TempDir& d, const std::string& csv, TransferOptions o = {},
                    FileSystem& fs = PosixFileSystem()) {
    // ColumnError is not caught here, so tests that choose columns go through Refusal instead.
    try {
        StringSource input(csv);
        ImportCards(d.fd(), fs, input, o);
    } catch (const RunError& f) {
        return f.what();
    } catch (const InputRefused& r) {
        // Takes the first refusal kept and drops its column; a test that needs the later ones or
        // the column uses Refusal.
        const CsvError& e = r.refusals.kept().front();
        return "line " + std::to_string(e.line) + ": " + e.message;
    }
    return "";
}

TEST(ImportCards, AddsWhereAddRecordWould) {
    TempDir d;
    d.Write("zapis.dat", Card("one") + Card("two"));
    // The counter file holds the number of cards between two blanks, then CR LF. It has to agree
    // with the two records above for a plain append.
    d.Write("data.idx", " 2 \r\n");
    // The row "h" is the header, so two cards are added and the counter goes from 2 to 4.
    ASSERT_EQ(Failure(d, "h\r\nthree\r\nfour\r\n"), "");
    EXPECT_EQ(d.Read("zapis.dat"), Card("one") + Card("two") + Card("three") + Card("four"));
    EXPECT_EQ(d.Read("data.idx"), " 4 \r\n");
    EXPECT_FALSE(d.Exists("setdata.dat.new"));
    EXPECT_FALSE(d.Exists("zapis.dat.new"));
    EXPECT_FALSE(d.Exists("data.idx.new"));
    EXPECT_EQ(d.Read("setdata.dat").substr(0, 14), "h             ");  // none before
}

TEST(ImportCards, CounterBehindIsPassedOverAndAheadRefused) {
    TempDir d;
    d.Write("zapis.dat", Card("one") + Card("two"));
    // One behind the two records. The new card must go after "two", not over it, and the counter
    // then catches up: 2 + 1 = 3.
    d.Write("data.idx", " 1 \r\n");
    TransferOptions o;
    o.header = false;
    ASSERT_EQ(Failure(d, "three\r\n", o), "");
    EXPECT_EQ(d.Read("zapis.dat"), Card("one") + Card("two") + Card("three"));
    EXPECT_EQ(d.Read("data.idx"), " 3 \r\n");

    // Now 9 against the three cards present. Nothing tells where the others went, so the import
    // refuses and the files stay as they were.
    d.Write("data.idx", " 9 \r\n");
    const Files before = Read(d);
    EXPECT_NE(Failure(d, "four\r\n", o).find("more than the 3 in zapis.dat"), std::string::npos);
    EXPECT_EQ(Read(d), before);
}

TEST(ImportCards, RefusalsChangeNothing) {
    TransferOptions o;
    o.header = false;
    // Each case pairs the starting files, where "" means the file is not made, with a part of the
    // expected message. The last has a counter of 0 and no cards, which is accepted, so its
    // refusal comes from the input.
    const std::pair<Files, std::string> cases[] = {
        {{Card("a"), "", ""}, "data.idx is missing beside the cards"},
        {{Card("a"), "x\r\n", ""}, "data.idx does not hold a card number"},
        {{"", " 0 \r\n", ""}, "line 1: a quote opened here is never closed"},
    };
    for (const auto& [files, what] : cases) {
        TempDir d;
        if (!files.records.empty()) d.Write("zapis.dat", files.records);
        if (!files.counter.empty()) d.Write("data.idx", files.counter);
        const Files before = Read(d);
        // The case that expects a line number gets a quote that is never closed; the others get a
        // good row, so that the state of the files is the one thing left to refuse.
        const std::string failure = Failure(d, what.starts_with("line") ? "\"x\r\n" : "y\r\n", o);
        EXPECT_NE(failure.find(what), std::string::npos) << failure;
        EXPECT_EQ(Read(d), before) << what;
        EXPECT_FALSE(d.Exists("zapis.dat.new"));
    }
}

TEST(ImportCards, SortsLeftoverCopyIsNeverPassedOver) {
    TempDir d;
    // There is no zapis.dat, so the directory could pass for a fresh one. An import that took it
    // so would start a new record file beside cards that stand in temp.dat alone.
    d.Write("temp.dat", Card("only copy"));
    EXPECT_NE(Failure(d, "h\r\nx\r\n").find("temp.dat holds the cards of an interrupted SORT"),
              std::string::npos);
    EXPECT_FALSE(d.Exists("zapis.dat"));
    EXPECT_EQ(d.Read("temp.dat"), Card("only copy"));
}

TEST(ImportCards, ReplaceAndTheLimit) {
    TempDir d;
    // A record file that ends in part of a record and a counter that is no number: with replace
    // neither stands in the way, since the old contents are dropped.
    d.Write("zapis.dat", Card("old") + "partial");
    d.Write("data.idx", "rubbish");
    TransferOptions o;
    o.header = false;
    o.replace = true;
    ASSERT_EQ(Failure(d, "new\r\n", o), "");
    EXPECT_EQ(d.Read("zapis.dat"), Card("new"));
    EXPECT_EQ(d.Read("data.idx"), " 1 \r\n");

    // 32766 cards there: one more fits, two do not.
    std::string many;
    for (int i = 0; i < 32766; ++i) many += Card("c");
    d.Write("zapis.dat", many);
    d.Write("data.idx", " 32766 \r\n");
    o.replace = false;
    EXPECT_EQ(Failure(d, "x\r\ny\r\n", o),
              "line 2: the cards would number 32768, past the limit of 32767");
    // The row that fitted was not added either, so the next import starts from the same 32766
    // cards.
    EXPECT_EQ(d.Read("data.idx"), " 32766 \r\n");
    ASSERT_EQ(Failure(d, "x\r\n", o), "");
    EXPECT_EQ(d.Read("data.idx"), " 32767 \r\n");
}

TEST(ImportCards, TitlesFromTheHeaderOnlyWhereThereAreNone) {
    TempDir d;
    // "Field 2" as the heading of the second column counts as no title, so title 2 is expected
    // blank.
    ASSERT_EQ(Failure(d, "Name,Field 2,Town\r\nx\r\n"), "");
    FieldTitles want;
    want.SetTitle(1, "Name");
    want.SetTitle(3, "Town");
    // Set to blanks one by one, since the whole titles file is compared, fill included.
    for (int k : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) want.SetTitle(k, "");
    EXPECT_EQ(d.Read("setdata.dat"),
              std::string(reinterpret_cast<const char*>(want.bytes.data()), kTitlesSize));

    ASSERT_EQ(Failure(d, "Other\r\ny\r\n"), "");  // titles there now: kept
    EXPECT_EQ(d.Read("setdata.dat").substr(0, 14), "Name          ");
    EXPECT_EQ(d.Read("zapis.dat"), Card("x") + Card("y"));
}

TEST(ImportCards, DryRunWritesNothing) {
    TempDir d;
    d.Write("zapis.dat", Card("a"));
    d.Write("data.idx", " 1 \r\n");
    TransferOptions o;
    o.dryRun = true;
    StringSource input("T\r\nb\r\nc\r\n");
    const ImportOutcome out = ImportCards(d.fd(), PosixFileSystem(), input, o);
    // The outcome tells what a real run would do: with one card there and two rows read, the first
    // new card is number 2 and the counter would be 1 + 2 = 3.
    EXPECT_EQ(out.added, 2);
    EXPECT_EQ(out.first, 2);
    EXPECT_EQ(out.counter, 3);
    // True although setdata.dat is not made, as the next checks show.
    EXPECT_TRUE(out.titlesSet);
    EXPECT_EQ(d.Read("zapis.dat"), Card("a"));
    EXPECT_FALSE(d.Exists("setdata.dat"));
}

// A full disk, an I/O error or a refused rename at every file system call an
// import makes: the card files stay wholly as they were, no work file stays
// behind; with no fault, the import is whole.
TEST(ImportCards, AFailureAtAnyStepLeavesEverythingAsItWas) {
    const std::string csv = "Name\r\nthree\r\nfour\r\n";
    // Cards and a counter there, or a fresh directory: either way the titles
    // come from the header, so every file is replaced.
    const Files starts[] = {{Card("one") + Card("two"), " 2 \r\n", ""}, {"", "", ""}};
    for (const Files& start : starts) {
        auto prepare = [&](const TempDir& d) {
            if (!start.records.empty()) d.Write("zapis.dat", start.records);
            if (!start.counter.empty()) d.Write("data.idx", start.counter);
        };
        // The cards a whole import leaves: 2 + 2 for the first start, 0 + 2 for the fresh
        // directory.
        const std::size_t cards = start.records.size() / kRecordSize + 2;
        int calls = 0;
        {
            // A run without faults counts the file system calls, which sets how far the loop below
            // must go to fail each of them in turn.
            TempDir d;
            FaultyFileSystem fs;
            prepare(d);
            ASSERT_EQ(Failure(d, csv, {}, fs), "");
            calls = fs.calls(FsCall::Any);
        }
        // Guards the loop below: with a count of 0 it would run no case and still pass.
        ASSERT_GT(calls, 20);
        for (int err : {ENOSPC, EIO}) {
            for (int n = 1; n <= calls; ++n) {
                TempDir d;
                // A new directory and a new call count for each n, so that call n is the same step
                // as in the counting run and nothing carries over from the case before.
                FaultyFileSystem fs;
                prepare(d);
                const Files before = Read(d);
                fs.FailNth(FsCall::Any, n, err);
                const std::string failure = Failure(d, csv, {}, fs);
                SCOPED_TRACE("call " + std::to_string(n) + ": " + failure);
                // An import that reports success despite the fault must be complete, with records
                // and counter in agreement.
                if (failure.empty()) {
                    // A fault that loses nothing (a failed close of a file only read).
                    EXPECT_EQ(d.Read("zapis.dat").size(), cards * kRecordSize);
                    EXPECT_EQ(d.Read("data.idx"), test::cardfiles::CounterFile(cards));
                } else {
                    EXPECT_EQ(Read(d), before);
                    // Read cannot tell a missing record file from an empty one, so a fresh
                    // directory is checked for having gained none.
                    EXPECT_EQ(d.Exists("zapis.dat"), !start.records.empty());
                }
                for (const char* work : {"zapis.dat.new", "data.idx.new", "setdata.dat.new"})
                    EXPECT_FALSE(d.Exists(work)) << work;
            }
        }
    }
}

// An input of more cards than a block: the record file's work file is
// written while the input is still being read. A full disk at any of those
// writes stops the import there, says so, and leaves the card files as they
// were, with no work file behind.
TEST(ImportCards, AFullDiskWhileTheCardsAreWrittenOnLeavesEverythingAsItWas) {
    std::string csv = "Name\r\n";
    // Two full blocks and ten cards over, so the records need a third, partly filled block.
    const int rows = static_cast<int>(kCardsPerBlock) * 2 + 10;
    for (int i = 0; i < rows; ++i) csv += "card " + std::to_string(i) + "\r\n";
    int writes = 0;
    {
        TempDir d;
        FaultyFileSystem fs;
        ASSERT_EQ(Failure(d, csv, {}, fs), "");
        EXPECT_EQ(d.Read("zapis.dat").size(), static_cast<std::size_t>(rows) * kRecordSize);
        // Counts the writes to all files, which is why the check below asks for at least three and
        // not exactly three.
        writes = fs.calls(FsCall::Write);
    }
    ASSERT_GE(writes, 3);  // three blocks of cards at least
    // The expected message names zapis.dat.new each time, so the first three writes must all be of
    // card records. Counter or titles written earlier would break this test.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        TempDir d;
        d.Write("zapis.dat", Card("one"));
        d.Write("data.idx", " 1 \r\n");
        FaultyFileSystem fs;
        fs.FailNth(FsCall::Write, n, ENOSPC);
        EXPECT_EQ(Failure(d, csv, {}, fs),
                  "writing zapis.dat.new: No space left on device (the card files are unchanged)");
        // The titles are expected as "": the header offered some, but setdata.dat must not appear
        // when the records fail.
        EXPECT_EQ(Read(d), (Files{Card("one"), " 1 \r\n", ""}));
        for (const char* work : {"zapis.dat.new", "data.idx.new", "setdata.dat.new"})
            EXPECT_FALSE(d.Exists(work)) << work;
    }
}

// Fields 1 to 13 in code page 437, the rest blank.
std::string CardOf(const std::vector<std::string>& fields) {
    // Takes bytes already in code page 437, so expected values are spelled with its codes, such as
    // \x82 for e acute. Values past the thirteenth are ignored.
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k)
        card.SetField(k, static_cast<std::size_t>(k) <= fields.size() ? fields[k - 1] : "");
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

// Titles are given as the file holds them, so a long heading is written here already cut to 14
// characters.
std::string TitlesOf(const std::vector<std::string>& titles) {
    FieldTitles t;
    for (int k = 1; k <= kFieldCount; ++k)
        t.SetTitle(k, static_cast<std::size_t>(k) <= titles.size() ? titles[k - 1] : "");
    return std::string(reinterpret_cast<const char*>(t.bytes.data()), kTitlesSize);
}

// The refusal's lines, each with its line and column, or "" after an import.
std::string Refusal(const TempDir& d, const std::string& input, const TransferOptions& o,
                    ImportOutcome* outcome = nullptr) {
    // The outcome is filled in after a successful import and left untouched by a refusal. A
    // RunError passes through and fails the test.
    try {
        StringSource source(input);
        const ImportOutcome got = ImportCards(d.fd(), PosixFileSystem(), source, o);
        if (outcome) *outcome = got;
    } catch (const InputRefused& r) {
        std::string lines;
        for (const std::string& line : r.refusals.Lines())
            lines += (lines.empty() ? "" : "\n") + line;
        return lines;
    } catch (const ColumnError& e) {
        return e.message;
    }
    return "";
}

// Rows ended by a lone CR, as older spreadsheets write them, are cards.
TEST(ImportCards, LoneCrLineEnds) {
    TempDir d;
    // With titles already there, the header row is skipped as a row of cards and changes no title.
    d.Write("setdata.dat", TitlesOf({"Name", "Town"}));
    TransferOptions o;
    ASSERT_EQ(Failure(d, "Name,Town\rAnn,Leeds\rBob,York\r", o), "");
    EXPECT_EQ(d.Read("zapis.dat"), CardOf({"Ann", "Leeds"}) + CardOf({"Bob", "York"}));
    EXPECT_EQ(d.Read("data.idx"), " 2 \r\n");
    // Replacing concerns the cards: the old two go, while the titles checked below stay.
    o.replace = true;
    ASSERT_EQ(Failure(d, "Name,Town\rCy,Hull\r", o), "");
    EXPECT_EQ(d.Read("zapis.dat"), CardOf({"Cy", "Hull"}));
    EXPECT_EQ(d.Read("setdata.dat"), TitlesOf({"Name", "Town"}));
}

TEST(ImportCards, ADesktopClientsExportInWindows1252) {
    const std::string input = test::DesktopClientExport();
    TransferOptions o;
    o.columns = std::string(test::kDesktopClientColumns);
    o.encoding = "windows-1252";
    o.joinLines = true;
    TempDir d;
    ImportOutcome out;
    ASSERT_EQ(Refusal(d, input, o, &out), "");
    // The input is windows-1252 and the records are code page 437, so accented letters change
    // their codes on the way, e acute from \xE9 to \x82.
    EXPECT_EQ(
        d.Read("zapis.dat"),
        CardOf({"Jos\x82", "M\x81ller", "07700 900123", "12 Mill Lane", "Leeds", "", "LS1 4AB",
                "jose.muller@example.org", "Fair Wind Ltd", "Mr.", "3/14/1970", "0113 496 0000",
                "Met at the fair. Likes tea. Call after six."}) +
            CardOf({"Zo\x89", "Brown", "07700 900456", "", "York", "", "", "zoe@example.net"}));
    EXPECT_EQ(d.Read("data.idx"), " 2 \r\n");
    // Title 6 is blank because the column list leaves that field without a column. "Home Postal
    // Code" has 16 characters and loses its last two, which the note below reports.
    EXPECT_EQ(d.Read("setdata.dat"),
              TitlesOf({"First Name", "Last Name", "Mobile Phone", "Home Street", "Home City", "",
                        "Home Postal Co", "E-mail Address", "Company", "Title", "Birthday",
                        "Home Phone", "Notes"}));
    EXPECT_EQ(out.joined, 1);
    EXPECT_EQ(out.notes, std::vector<std::string>{"line 1, column 34: the title \"Home Postal "
                                                  "Code\" is cut to 14 characters"});

    // Each option left out is a refusal that names its line and column.
    const std::pair<TransferOptions, std::string> without[] = {
        {[&] {
             // Each case copies the working options and takes one away, so the refusal has a
             // single cause.
             TransferOptions w = o;
             // Reset, not set to "": an empty list is still a list, and is refused for choosing no
             // column.
             w.columns.reset();
             return w;
         }(),
         "line 1, column 14: 91 columns, more than the 13 fields of a card (--columns chooses "
         "the ones to take)"},
        {[&] {
             TransferOptions w = o;
             // With no name given the input is read as UTF-8, which its accented bytes are not.
             w.encoding.clear();
             return w;
         }(),
         // Every value that is not UTF-8, the hint at --encoding with the first.
         "line 2, column 1: not valid UTF-8 (character 4); if the file is not UTF-8, name its "
         "character set with --encoding (such as windows-1252)\n"
         "line 2, column 3: not valid UTF-8 (character 2)\n"
         "line 4, column 16: not valid UTF-8 (character 4)\n"
         "line 5, column 1: not valid UTF-8 (character 3)"},
        {[&] {
             TransferOptions w = o;
             w.joinLines = false;
             return w;
         }(),
         "line 2, column 14: a line break inside a value (--join-lines makes it a blank)"},
    };
    for (const auto& [options, refusal] : without) {
        // A new directory for each case, so that a missing zapis.dat shows this refusal wrote
        // nothing.
        TempDir e;
        EXPECT_EQ(Refusal(e, input, options), refusal);
        EXPECT_FALSE(e.Exists("zapis.dat"));
    }
}

TEST(ImportCards, BytesNotValidInTheCharacterSet) {
    TransferOptions o;
    o.encoding = "windows-1252";  // 0x81 stands for nothing in it
    TempDir d;
    EXPECT_EQ(Refusal(d, "Name,Town\r\nAnn,Leeds\r\n\"Bob\",Hu\x81ll\r\n", o),
              "line 3, column 2: not valid windows-1252 (character 3)");
    o.encoding = "UTF-16LE";  // a character set of two bytes a character, cut short
    // The length is given because the text holds zero bytes, which would otherwise end it. Of the
    // 13 bytes, twelve make six characters; after the line break come A, n, n and a lone x, half
    // of the fourth character.
    EXPECT_EQ(Refusal(d, std::string("N\0\r\0\n\0A\0n\0n\0x", 13), o),
              "line 2, column 1: not valid UTF-16LE (character 4)");
    EXPECT_FALSE(d.Exists("zapis.dat"));
    o.encoding = "ISO-8859-15";  // the euro sign, which code page 437 lacks
    // The digit and the blank are characters 1 and 2, so the euro sign, byte \xA4 in this set, is
    // character 3.
    EXPECT_EQ(Refusal(d, "Name\r\n5 \xA4\r\n", o),
              "line 2, column 1: \"\xE2\x82\xAC\" (character 3) has no code page 437 form "
              "(--transliterate makes it \"EUR\")");
}

TEST(ImportCards, TitlesFromTheChosenColumnsWhereTitlesAreSet) {
    TempDir d;
    d.Write("setdata.dat", TitlesOf({"Old 1", "Old 2", "Old 3"}));
    TransferOptions o;
    o.columns = std::string(test::kWebServiceColumns);
    o.joinLines = true;
    // This first import adds cards too, but without titlesFromHeader it leaves titles that are
    // already set.
    ASSERT_EQ(Refusal(d, test::WebServiceExport(), o), "");
    EXPECT_EQ(d.Read("setdata.dat"), TitlesOf({"Old 1", "Old 2", "Old 3"}));  // kept

    o.titlesFromHeader = true;
    // Without replace the same two cards would be added a second time, and the records compared at
    // the end would be four.
    o.replace = true;
    ImportOutcome out;
    ASSERT_EQ(Refusal(d, test::WebServiceExport(), o, &out), "");
    EXPECT_EQ(d.Read("setdata.dat"),
              TitlesOf({"Given Name", "Family Name", "Phone 1 - Valu", "", "", "", "",
                        "E-mail 1 - Val", "", "Name Prefix", "Birthday", "Nickname", "Notes"}));
    // One note for each heading cut to 14 characters: those of fields 3 and 8.
    EXPECT_EQ(out.notes.size(), 2u);
    EXPECT_EQ(d.Read("zapis.dat"),
              CardOf({"Priya", "Raman", "+1 555 0100", "", "", "", "", "priya@example.com", "",
                      "Dr.", "1985-04-12", "Pri", "Plays the cello. Moved in May."}) +
                  CardOf({"Tom", "Okafor", "+1 555 0142"}));
}

}  // namespace
}  // namespace tabulon::cli
