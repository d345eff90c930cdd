#include "cli/import_cards.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "cli/command_failure.hpp"
#include "cli/csv_reader.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::cli {
namespace {

using test::FaultyFileSystem;
using test::FsCall;
using test::TempDir;

std::string Card(const std::string& first) {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, k == 1 ? first : "");
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

struct Files {
    std::string records, counter, titles;
    bool operator==(const Files&) const = default;
};

Files Read(const TempDir& d) {
    return {d.Read("zapis.dat"), d.Read("data.idx"), d.Read("setdata.dat")};
}

// The message of the failure an import raises, or "" when it succeeds.
std::string Failure(const TempDir& d, const std::string& csv, ImportOptions o = {},
                    FileSystem& fs = PosixFileSystem()) {
    try {
        ImportCards(d.fd(), fs, csv, o);
    } catch (const CommandFailure& f) {
        return f.message;
    } catch (const CsvError& e) {
        return "line " + std::to_string(e.line) + ": " + e.message;
    }
    return "";
}

TEST(ImportCards, AddsWhereAddRecordWould) {
    TempDir d;
    d.Write("zapis.dat", Card("one") + Card("two"));
    d.Write("data.idx", " 2 \r\n");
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
    d.Write("data.idx", " 1 \r\n");
    ImportOptions o;
    o.header = false;
    ASSERT_EQ(Failure(d, "three\r\n", o), "");
    EXPECT_EQ(d.Read("zapis.dat"), Card("one") + Card("two") + Card("three"));
    EXPECT_EQ(d.Read("data.idx"), " 3 \r\n");

    d.Write("data.idx", " 9 \r\n");
    const Files before = Read(d);
    EXPECT_NE(Failure(d, "four\r\n", o).find("more than the 3 in zapis.dat"), std::string::npos);
    EXPECT_EQ(Read(d), before);
}

TEST(ImportCards, RefusalsChangeNothing) {
    ImportOptions o;
    o.header = false;
    const std::pair<Files, std::string> cases[] = {
        {{Card("a"), "", ""}, "data.idx is missing beside the cards"},
        {{Card("a"), "x\r\n", ""}, "data.idx does not hold a card number"},
        {{Card("a") + "abc", " 1 \r\n", ""}, "ends in a partial card of 3 bytes"},
        {{"", " 0 \r\n", ""}, "line 1: a quote opened here is never closed"},
    };
    for (const auto& [files, what] : cases) {
        TempDir d;
        if (!files.records.empty()) d.Write("zapis.dat", files.records);
        if (!files.counter.empty()) d.Write("data.idx", files.counter);
        const Files before = Read(d);
        const std::string failure = Failure(d, what.starts_with("line") ? "\"x\r\n" : "y\r\n", o);
        EXPECT_NE(failure.find(what), std::string::npos) << failure;
        EXPECT_EQ(Read(d), before) << what;
        EXPECT_FALSE(d.Exists("zapis.dat.new"));
    }
}

TEST(ImportCards, SortsLeftoverCopyIsNeverPassedOver) {
    TempDir d;
    d.Write("temp.dat", Card("only copy"));
    EXPECT_NE(Failure(d, "h\r\nx\r\n").find("temp.dat holds the cards of an interrupted SORT"),
              std::string::npos);
    EXPECT_FALSE(d.Exists("zapis.dat"));
    EXPECT_EQ(d.Read("temp.dat"), Card("only copy"));
}

TEST(ImportCards, ReplaceAndTheLimit) {
    TempDir d;
    d.Write("zapis.dat", Card("old") + "partial");
    d.Write("data.idx", "rubbish");
    ImportOptions o;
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
    EXPECT_NE(Failure(d, "x\r\ny\r\n", o).find("would number 32768, past the limit of 32767"),
              std::string::npos);
    EXPECT_EQ(d.Read("data.idx"), " 32766 \r\n");
    ASSERT_EQ(Failure(d, "x\r\n", o), "");
    EXPECT_EQ(d.Read("data.idx"), " 32767 \r\n");
}

TEST(ImportCards, TitlesFromTheHeaderOnlyWhereThereAreNone) {
    TempDir d;
    ASSERT_EQ(Failure(d, "Name,Field 2,Town\r\nx\r\n"), "");
    FieldTitles want;
    want.SetTitle(1, "Name");
    want.SetTitle(3, "Town");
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
    ImportOptions o;
    o.dryRun = true;
    const ImportOutcome out = ImportCards(d.fd(), PosixFileSystem(), "T\r\nb\r\nc\r\n", o);
    EXPECT_EQ(out.added, 2);
    EXPECT_EQ(out.first, 2);
    EXPECT_EQ(out.counter, 3);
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
        const std::size_t cards = start.records.size() / kRecordSize + 2;
        int calls = 0;
        {
            TempDir d;
            FaultyFileSystem fs;
            prepare(d);
            ASSERT_EQ(Failure(d, csv, {}, fs), "");
            calls = fs.calls(FsCall::Any);
        }
        ASSERT_GT(calls, 20);
        for (int err : {ENOSPC, EIO}) {
            for (int n = 1; n <= calls; ++n) {
                TempDir d;
                FaultyFileSystem fs;
                prepare(d);
                const Files before = Read(d);
                fs.FailNth(FsCall::Any, n, err);
                const std::string failure = Failure(d, csv, {}, fs);
                SCOPED_TRACE("call " + std::to_string(n) + ": " + failure);
                if (failure.empty()) {
                    // A fault that loses nothing (a failed close of a file only read).
                    EXPECT_EQ(d.Read("zapis.dat").size(), cards * kRecordSize);
                    EXPECT_EQ(d.Read("data.idx"), " " + std::to_string(cards) + " \r\n");
                } else {
                    EXPECT_EQ(Read(d), before);
                    EXPECT_EQ(d.Exists("zapis.dat"), !start.records.empty());
                }
                for (const char* work : {"zapis.dat.new", "data.idx.new", "setdata.dat.new"})
                    EXPECT_FALSE(d.Exists(work)) << work;
            }
        }
    }
}

}  // namespace
}  // namespace tabulon::cli
