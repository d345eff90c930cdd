// import's renames cut short: a crash at any file system call, or a failed
// rename whose putting back fails too, leaves the cards wholly old or wholly
// new and the counter at or behind them, so that ADD RECORD then stores
// exactly one card. And what earlier imports left behind goes.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "cli/byte_source.hpp"
#include "cli/command_failure.hpp"
#include "cli/import_cards.hpp"
#include "ops/operations.hpp"
#include "store/card_record.hpp"
#include "support/card_files.hpp"
#include "support/faulty_file_system.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::cli {
namespace {

using test::FaultyFileSystem;
using test::FsCall;
using test::RaisedCode;
using test::Scenario;

std::string Card(const std::string& first, const std::string& second = "") {
    CardRecord card;
    for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, k == 1 ? first : k == 2 ? second : "");
    return std::string(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
}

// A card directory before an import, and the import. The directory has no
// titles, so the header becomes them: all three card files are replaced.
struct Start {
    const char* what;
    int cards;
    const char* counter;  // nullptr: no counter file
    bool replace;
    int rows;
};

const Start kStarts[] = {
    {"replace to fewer cards", 6, " 6 \r\n", true, 2},
    {"replace to more cards", 2, " 2 \r\n", true, 6},
    {"replace to fewer cards, the counter behind them", 6, " 1 \r\n", true, 3},
    {"replace where no counter is yet", 0, nullptr, true, 2},
    {"import into a fresh directory", 0, nullptr, false, 3},
    {"import added to cards", 2, " 2 \r\n", false, 3},
};

std::string OldCards(const Start& start) {
    std::string out;
    for (int i = 1; i <= start.cards; ++i) out += Card("old " + std::to_string(i));
    return out;
}

std::string NewCards(const Start& start) {
    std::string out = start.replace ? "" : OldCards(start);
    for (int i = 1; i <= start.rows; ++i) out += Card("new " + std::to_string(i));
    return out;
}

void Prepare(const Scenario& s, const Start& start) {
    if (start.cards > 0) s.dir.Write("zapis.dat", OldCards(start));
    if (start.counter) s.dir.Write("data.idx", start.counter);
}

// The import's failure, or "" when it went through.
std::string Import(const Scenario& s, const Start& start, FileSystem& fs) {
    std::string csv = "Name\r\n";
    for (int i = 1; i <= start.rows; ++i) csv += "new " + std::to_string(i) + "\r\n";
    TransferOptions o;
    o.replace = start.replace;
    try {
        StringSource input(csv);
        ImportCards(s.dir.fd(), fs, input, o);
    } catch (const RunError& f) {
        return f.what();
    }
    return "";
}

// The cards are the old or the new ones, the counter is not ahead of them,
// and ADD RECORD stores one card after them with the counter following.
void ExpectAddWorks(Scenario& s, const Start& start) {
    const std::string records = s.dir.Read("zapis.dat");
    EXPECT_TRUE(records == OldCards(start) || records == NewCards(start))
        << records.size() / kRecordSize << " cards";
    const int cards = static_cast<int>(records.size() / kRecordSize);
    const std::string counter = s.dir.Read("data.idx");
    if (!counter.empty()) {
        EXPECT_LE(std::stoi(counter), cards) << "the counter is ahead";
    }

    s.Type("Smith<enter>Anna<c-f10>n");
    EXPECT_EQ(RaisedCode([&] { s.RunOperation(AddRecord); }), 0) << "ADD failed";
    EXPECT_EQ(s.dir.Read("zapis.dat"), records + Card("Smith", "Anna"));
    EXPECT_EQ(s.dir.Read("data.idx"), test::cardfiles::CounterFile(cards + 1));
}

TEST(ImportCommit, ACrashAtAnyCallLeavesACounterAtOrBehindTheCards) {
    for (const Start& start : kStarts) {
        for (int k = 1;; ++k) {
            ASSERT_LT(k, 500) << start.what << ": the import never ends";
            Scenario s;
            Prepare(s, start);
            FaultyFileSystem fs;
            fs.CrashAt(k);
            Import(s, start, fs);
            const bool crashed = fs.crashed();
            SCOPED_TRACE(std::string(start.what) + ", crash at call " + std::to_string(k));
            if (!crashed) {
                EXPECT_EQ(s.dir.Read("zapis.dat"), NewCards(start));
            }
            ExpectAddWorks(s, start);
            if (!crashed) break;
        }
    }
}

// A rename fails, and so does a later one: putting back what the import had
// replaced stops where it cannot go on, at a state the renames passed
// through, never an old counter beside the new cards.
TEST(ImportCommit, PuttingBackCutShortLeavesACounterAtOrBehindTheCards) {
    for (const Start& start : kStarts) {
        const int renames = [&] {
            Scenario s;
            Prepare(s, start);
            FaultyFileSystem fs;
            EXPECT_EQ(Import(s, start, fs), "");
            return fs.calls(FsCall::Rename);
        }();
        for (int first = 1; first <= renames; ++first) {
            for (int second = first + 1; second <= first + renames; ++second) {
                Scenario s;
                Prepare(s, start);
                FaultyFileSystem fs;
                fs.FailNth(FsCall::Rename, first, EIO);
                fs.FailNth(FsCall::Rename, second, EIO);
                const std::string failure = Import(s, start, fs);
                SCOPED_TRACE(std::string(start.what) + ", renames " + std::to_string(first) +
                             " and " + std::to_string(second) + " fail: " + failure);
                EXPECT_NE(failure, "");
                if (failure.ends_with("(the card files are unchanged)")) {
                    EXPECT_EQ(s.dir.Read("zapis.dat"), OldCards(start));
                }
                ExpectAddWorks(s, start);
            }
        }
    }
}

// Whichever files an import writes, the work files of every one go; SORT's
// does not, and a dry run removes nothing.
TEST(ImportCommit, LeftoverWorkFilesGoWithAnyImport) {
    const char* const works[] = {"zapis.dat.new", "setdata.dat.new", "data.idx.new"};
    const std::pair<const char*, bool> inputs[] = {
        {"Name\r\nx\r\n", false},  // cards added, the titles kept
        {"Name\r\n", false},       // nothing to add: no card file written
        {"Name\r\nx\r\n", true},   // a dry run
    };
    for (const auto& [csv, dryRun] : inputs) {
        Scenario s;
        s.dir.Write("zapis.dat", Card("a"));
        s.dir.Write("data.idx", test::cardfiles::CounterFile(1));
        s.dir.Write("setdata.dat", std::string(kTitlesSize, 'T'));
        s.dir.Write("temp.dat", Card("sort's"));
        for (const char* work : works) s.dir.Write(work, "left");
        TransferOptions o;
        o.dryRun = dryRun;
        StringSource input(csv);
        ImportCards(s.dir.fd(), PosixFileSystem(), input, o);
        SCOPED_TRACE(std::string(csv) + (dryRun ? ", dry run" : ""));
        for (const char* work : works) EXPECT_EQ(s.dir.Exists(work), dryRun) << work;
        EXPECT_EQ(s.dir.Read("temp.dat"), Card("sort's"));
        EXPECT_EQ(s.dir.Read("setdata.dat"), std::string(kTitlesSize, 'T'));
    }
}

TEST(ImportCommit, AnEmptyInputIsRefusedAndTouchesNothing) {
    for (const bool replace : {false, true}) {
        Scenario s;
        s.dir.Write("zapis.dat", Card("a"));
        s.dir.Write("data.idx", test::cardfiles::CounterFile(1));
        TransferOptions o;
        o.replace = replace;
        std::string failure;
        try {
            StringSource input("");
            ImportCards(s.dir.fd(), PosixFileSystem(), input, o);
        } catch (const RunError& f) {
            failure = f.what();
        }
        EXPECT_EQ(failure, "the input is empty");
        EXPECT_EQ(s.dir.Read("zapis.dat"), Card("a"));
        EXPECT_EQ(s.dir.Read("data.idx"), test::cardfiles::CounterFile(1));
    }
}

}  // namespace
}  // namespace tabulon::cli
