// SORT: the order it leaves, the same result as the stable passes through a
// work file, the work file left by an interrupted sort, and failures that
// must leave the record file as it was.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/error_trap.hpp"
#include "base/run_error.hpp"
#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/faulty_file_system.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Card i of a test file: its key in field 2, its place in the input in field 1,
// and something in field 13 so that whole records are seen to move.
std::string Tagged(int i, const std::string& key) {
    return Card({"card " + std::to_string(i), key, "", "", "", "", "", "", "", "", "", "",
                 "note " + std::to_string(i)});
}

std::string TaggedFile(const std::vector<std::string>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) out += Tagged(static_cast<int>(i), keys[i]);
    return out;
}

// The sort as the record file has always been sorted: passes through a work
// file, each moving every record with a smaller key than the greatest one seen
// so far one place forward, until a pass moves nothing.
std::string SortByPasses(std::string file) {
    auto key = [](const std::string& record) { return record.data() + 25; };
    for (;;) {
        const int n = static_cast<int>((file.size() + 141) / 283);
        auto read = [&](int i) {
            std::string r = file.substr(std::min(file.size(), std::size_t(i - 1) * 283), 283);
            r.resize(283, '\0');
            return r;
        };
        std::string work;
        auto write = [&](int i, const std::string& r) {
            if (work.size() < std::size_t(i) * 283) work.resize(std::size_t(i) * 283);
            work.replace(std::size_t(i - 1) * 283, 283, r);
        };
        bool moved = false;
        std::string held;
        for (int i = 1; i <= n; ++i) {
            const std::string current = read(i);
            if (i == 1) held = current;
            if (std::memcmp(key(held), key(current), 25) <= 0) {
                if (i != 1) write(i - 1, held);
                held = current;
            } else {
                write(i - 1, current);
                moved = true;
            }
        }
        if (n >= 1) write(n, held);
        file = work;
        if (!moved) return file;
    }
}

class SortTest : public ::testing::Test {
  protected:
    // Runs SORT on the record file `records`; the counter and title files
    // beside it must come through untouched.
    std::string Sorted(const std::string& records) {
        Scenario s;
        s.dir.Write("zapis.dat", records);
        s.dir.Write("data.idx", " 7 \r\n");
        s.dir.Write("setdata.dat", NumberedTitles());
        EXPECT_TRUE(s.RunOperation(SortRecords));
        EXPECT_FALSE(s.dir.Exists("temp.dat"));
        EXPECT_EQ(s.dir.Read("data.idx"), " 7 \r\n");
        EXPECT_EQ(s.dir.Read("setdata.dat"), NumberedTitles());
        EXPECT_FALSE(s.store.IsOpen(Slot::Records));
        EXPECT_FALSE(s.store.IsOpen(Slot::Second));
        return s.dir.Read("zapis.dat");
    }
};

TEST_F(SortTest, OrderByTheSecondFieldAsBytes) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::vector<int> order;  // the input places, in their sorted order
    };
    const Case cases[] = {
        {"character codes", {"SMITH", "Adams", "adams", "ZETA", "123"}, {4, 1, 0, 3, 2}},
        {"a leading blank first", {"Zed", " Zed", "Aaron", "0"}, {1, 3, 2, 0}},
        {"equal keys keep their order", {"B", "A", "B", "A", "B"}, {1, 3, 0, 2, 4}},
        {"codes from 128 after letters", {"\x82t\xE9", "zzz", "\xFF"}, {1, 0, 2}},
        {"fill blanks count", {"Ann", "Ann!", "Ann"}, {0, 2, 1}},
        {"no records", {}, {}},
        {"one record", {"only"}, {0}},
        {"already sorted", {"a", "b", "c"}, {0, 1, 2}},
        {"descending", {"e", "d", "c", "b", "a"}, {4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        std::string expected;
        for (int i : c.order) expected += Tagged(i, c.keys[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Sorted(TaggedFile(c.keys)), expected) << c.what;
    }
}

TEST_F(SortTest, SameResultAsThePassesOnRandomCards) {
    std::mt19937 rng(4711);
    // Few distinct key bytes, so that equal keys, blanks, code 0 and high codes meet.
    const std::string alphabet{' ', 'A', 'a', 'Z', '1', '\x82', '\xFF', '\0'};
    std::string file;
    for (int i = 0; i < 300; ++i) {
        std::string key;
        for (int k = std::uniform_int_distribution<>(0, 3)(rng); k > 0; --k)
            key +=
                alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        file += Tagged(i, key);
    }
    EXPECT_EQ(Sorted(file), SortByPasses(file));
    // A partial last record of 200 bytes is sorted along with the rest.
    const std::string partial = file + Tagged(300, "AA").substr(0, 200);
    const std::string sorted = Sorted(partial);
    EXPECT_EQ(sorted.size(), 301u * kRecordSize);
    EXPECT_EQ(sorted, SortByPasses(partial));
}

TEST_F(SortTest, PartialLastRecord) {
    const std::string two = TaggedFile({"C", "B"});
    // 141 bytes or fewer are not a record and are gone afterwards.
    EXPECT_EQ(Sorted(two + Tagged(2, "A").substr(0, 141)), Tagged(1, "B") + Tagged(0, "C"));
    // 142 or more are written back whole, the missing bytes as code 0.
    std::string partial = Tagged(2, "A").substr(0, 142);
    EXPECT_EQ(Sorted(two + partial),
              partial + std::string(141, '\0') + Tagged(1, "B") + Tagged(0, "C"));
}

TEST(SortRecords, LeftoverWorkFile) {
    const std::string unsorted = TaggedFile({"B", "A"});
    const std::string sorted = Tagged(1, "A") + Tagged(0, "B");
    struct Case {
        const char* what;
        std::optional<std::string> records, work;
        std::string expected;
    };
    const Case cases[] = {
        {"stale beside the records", unsorted, std::string(500, 'x'), sorted},
        {"stale, partly written", unsorted, Tagged(9, "Q"), sorted},
        {"the only copy, no record file", std::nullopt, unsorted, sorted},
        {"the only copy, empty record file", "", unsorted, sorted},
        {"the only copy, a record file of fewer bytes than a card", std::string(141, 'r'), unsorted,
         sorted},
        {"empty beside an empty record file", "", "", ""},
        {"no record in it", std::nullopt, std::string(100, 'x'), ""},
        {"neither file", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        Scenario s;
        if (c.records) s.dir.Write("zapis.dat", *c.records);
        if (c.work) s.dir.Write("temp.dat", *c.work);
        EXPECT_TRUE(s.RunOperation(SortRecords)) << c.what;
        EXPECT_TRUE(s.dir.Exists("zapis.dat")) << c.what;
        EXPECT_EQ(s.dir.Read("zapis.dat"), c.expected) << c.what;
        EXPECT_FALSE(s.dir.Exists("temp.dat")) << c.what;
    }
}

bool ShowsSortBox(const Screen& sc) {
    return Plain(sc.Text(15, 18, 22)) == "+" + std::string(20, '=') + "+" &&
           Plain(sc.Text(16, 18, 22)) == "|      Sorting...    |" &&
           Plain(sc.Text(17, 18, 22)) == "|  It may take time  |" &&
           Plain(sc.Text(18, 18, 22)) == "+" + std::string(20, '=') + "+";
}

TEST(SortRecords, BoxInTheMenuColoursThenTheMenuAgain) {
    Scenario s;
    s.dir.Write("zapis.dat", TaggedFile({"B", "A"}));
    s.Type("<down><down><down><enter>");
    EXPECT_EQ(s.Run(), std::nullopt);  // back at the menu, waiting for a key
    const auto& frames = s.backend.frames();
    auto box = std::find_if(frames.begin(), frames.end(), ShowsSortBox);
    ASSERT_NE(box, frames.end());
    EXPECT_EQ(box->at(16, 25).fg(), 11);
    EXPECT_EQ(box->at(16, 25).bg(), 6);
    EXPECT_EQ(box->at(18, 39).bg(), 6);
    EXPECT_EQ(box->Text(13, 61, 16), "   SORT         ");  // over the main screen
    EXPECT_EQ(frames.back().at(10, 61).bg(), 3);           // FIND RECORD highlighted again
    EXPECT_EQ(s.dir.Read("zapis.dat"), Tagged(1, "A") + Tagged(0, "B"));
}

// SORT on a store whose file system fails on demand.
struct FaultySort {
    FaultyFileSystem fs;
    Scenario s{fs};

    int Run() {
        return RaisedCode([&] { SortRecords(s.session); });
    }
};

// The box comes once the record file is open: a record file that cannot be
// opened shows the ProblemBox on the main screen alone, a failure after that
// shows it over the box.
TEST(SortRecords, BoxComesOnceTheRecordFileIsOpen) {
    struct Case {
        const char* what;
        bool directory;  // a directory where the record file should be
        FsCall fails;    // otherwise the first call of this kind fails
        bool box;
    };
    const Case cases[] = {
        {"a directory at the record file", true, FsCall::Read, false},
        {"a record file that cannot be opened", false, FsCall::Open, false},
        {"a record file that cannot be read", false, FsCall::Read, true},
    };
    for (const Case& c : cases) {
        FaultySort f;
        if (c.directory) {
            std::filesystem::create_directory(f.s.dir.File("zapis.dat"));
        } else {
            f.s.dir.Write("zapis.dat", TaggedFile({"B", "A"}));
            f.fs.FailNth(c.fails, 1, EIO);
        }
        f.s.Type("<down><down><down><enter>");
        EXPECT_EQ(f.s.Run(), std::nullopt) << c.what;  // the ProblemBox waits for a key
        const auto& frames = f.s.backend.frames();
        EXPECT_EQ(std::any_of(frames.begin(), frames.end(), ShowsSortBox), c.box) << c.what;
        const Screen& last = f.s.screen();
        EXPECT_EQ(Plain(last.Text(18, 31, 21)), " We've got a problem ") << c.what;
        EXPECT_EQ(Plain(last.Text(16, 18, 22)) == "|      Sorting...    |", c.box) << c.what;
        EXPECT_EQ(last.Text(13, 61, 16), "   SORT         ") << c.what;  // on the main screen
    }
}

TEST(SortRecords, FailureLeavesTheRecordFileAsItWas) {
    const std::string records = TaggedFile({"C", "B", "A"});
    struct Case {
        const char* what;
        FsCall call;
        int err;
        int code;
    };
    const Case cases[] = {
        {"disk full writing", FsCall::Write, ENOSPC, code::kDiskFull},
        {"write error", FsCall::Write, EIO, code::kPathAccess},
        {"sync of the work file", FsCall::DataSync, EIO, code::kPathAccess},
        {"rename", FsCall::Rename, EIO, code::kPathAccess},
        {"reading the records", FsCall::Read, EIO, code::kPathAccess},
    };
    for (const auto& c : cases) {
        FaultySort f;
        f.s.dir.Write("zapis.dat", records);
        f.fs.FailNth(c.call, 1, c.err);
        EXPECT_EQ(f.Run(), c.code) << c.what;
        EXPECT_EQ(f.s.dir.Read("zapis.dat"), records) << c.what;
        EXPECT_FALSE(f.s.dir.Exists("temp.dat")) << c.what;
    }
}

// The directory is synced once, after the rename: when that sync fails the
// sorted cards are already in place, and the failure is still reported.
TEST(SortRecords, FailedDirectorySyncAfterTheRenameIsReported) {
    FaultySort f;
    f.s.dir.Write("zapis.dat", TaggedFile({"C", "B", "A"}));
    f.fs.FailNth(FsCall::Sync, 1, EIO);
    EXPECT_EQ(f.Run(), code::kPathAccess);
    EXPECT_EQ(f.s.dir.Read("zapis.dat"), Tagged(2, "A") + Tagged(1, "B") + Tagged(0, "C"));
    EXPECT_FALSE(f.s.dir.Exists("temp.dat"));
}

// Card numbers stop at 32767. A longer file was not made by the program, and
// sorting it would move its cards to numbers no screen reaches: it is refused
// before a byte of it is read or written. Two real cards lead a sparse file.
TEST(SortRecords, MoreCardsThanNumbersIsRefusedUntouched) {
    const std::string two = TaggedFile({"B", "A"});
    struct Case {
        const char* what;
        std::int64_t length;
        bool refused;
    };
    const std::int64_t most = std::int64_t{kMaxRecordNumber} * kRecordSize;
    const Case cases[] = {
        {"32767 cards", most, false},
        {"32767 cards and a partial one that counts", most + 142, true},
        {"32768 cards", most + kRecordSize, true},
        {"2 GiB", std::int64_t{1} << 31, true},
    };
    for (const Case& c : cases) {
        FaultySort f;
        f.s.dir.Write("zapis.dat", two);
        std::filesystem::resize_file(f.s.dir.File("zapis.dat"),
                                     static_cast<std::uintmax_t>(c.length));
        const int code = f.Run();
        EXPECT_EQ(std::filesystem::file_size(f.s.dir.File("zapis.dat")),
                  static_cast<std::uintmax_t>(c.length))
            << c.what;
        EXPECT_FALSE(f.s.dir.Exists("temp.dat")) << c.what;
        if (!c.refused) {
            EXPECT_EQ(code, 0) << c.what;
            continue;
        }
        EXPECT_EQ(MessageForCode(code), kGeneralMessage) << c.what;
        EXPECT_EQ(f.fs.calls(FsCall::Read), 0) << c.what;
        EXPECT_EQ(f.fs.calls(FsCall::Write), 0) << c.what;
        std::ifstream in(f.s.dir.File("zapis.dat"), std::ios::binary);
        std::string head(two.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, two) << c.what;
    }
}

// The same for a work file left as the only copy of the cards: it is kept as
// it is, not made the record file.
TEST(SortRecords, LeftoverWorkFileOfMoreCardsThanNumbersIsRefusedUntouched) {
    FaultySort f;
    const std::string two = TaggedFile({"B", "A"});
    f.s.dir.Write("temp.dat", two);
    const auto length = static_cast<std::uintmax_t>(kMaxRecordNumber + 1) * kRecordSize;
    std::filesystem::resize_file(f.s.dir.File("temp.dat"), length);
    EXPECT_EQ(MessageForCode(f.Run()), kGeneralMessage);
    EXPECT_EQ(std::filesystem::file_size(f.s.dir.File("temp.dat")), length);
    EXPECT_FALSE(f.s.dir.Exists("zapis.dat"));
    EXPECT_EQ(f.fs.calls(FsCall::Read), 0);
    EXPECT_EQ(f.fs.calls(FsCall::Write), 0);
}

}  // namespace
}  // namespace tabulon::test
