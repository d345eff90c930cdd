// ADD cut short: a crash at any file system call of the first ADD in a new
// directory leaves one where ADD works, and an ADD whose counter cannot be
// put in place stores nothing, so that trying again stores exactly one card.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "fault_program.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kAddAnna = "<down><enter>Smith<enter>Anna<c-f10>n";
constexpr const char* kAddBob = "<down><enter>Jones<enter>Bob<c-f10>n";

// A crash is every file system call failing from the kth on, changing
// nothing: the files stay as they were at that call. Then a second ADD on
// the real calls must work, the first card be there at most once, and the
// counter count every card.
TEST(FirstAdd, ACrashAtAnyCallLeavesADirectoryWhereAddWorks) {
    const std::string anna = Card({"Smith", "Anna"});
    const std::string bob = Card({"Jones", "Bob"});
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 200) << "the first ADD never ends";
        FaultyProgram first;
        first.fs.CrashAt(k);
        first.Run(kAddAnna);
        const bool crashed = first.fs.crashed();

        FaultyProgram second(first.dir.fd());
        second.Run(kAddBob);
        const std::string where = "crash at call " + std::to_string(k);
        EXPECT_EQ(second.ProblemMessage(), "") << where;
        EXPECT_TRUE(second.MenuShown()) << where;
        const std::string records = first.dir.Read("zapis.dat");
        EXPECT_TRUE(records == bob || records == anna + bob) << where;
        EXPECT_EQ(first.dir.Read("data.idx"), CounterFile(records.size() / kRecordSize)) << where;
        EXPECT_FALSE(first.dir.Exists("data.idx.new")) << where;
        if (!crashed) break;  // the first ADD ran to its end
    }
}

// The counter cannot replace the old one, after the card would have been
// written. The failed ADD stores nothing; the retry stores one card.
TEST(AddRecord, CounterThatCannotBeReplacedStoresNothingAndARetryStoresOneCard) {
    struct Case {
        const char* what;
        FsCall call;
        const char* file;
        int err;
    };
    const Case cases[] = {
        {"read-only directory: no new counter file", FsCall::Open, "data.idx.new", EACCES},
        {"directory made read-only: no rename", FsCall::Rename, "data.idx.new", EACCES},
        {"full disk: only the card fits", FsCall::Write, "data.idx.new", ENOSPC},
        {"the new counter does not reach the disk", FsCall::Sync, "data.idx.new", EIO},
        {"closing the new counter fails", FsCall::Close, "data.idx.new", EIO},
        {"the rename does not reach the disk", FsCall::Sync, ".", EIO},
    };
    for (const Case& c : cases) {
        FaultyProgram first;
        first.dir.Write("zapis.dat", Cards(3));
        first.dir.Write("data.idx", CounterFile(3));
        first.dir.Write("setdata.dat", NumberedTitles());
        first.fs.FailOn(c.call, c.file, c.err);
        first.Run(kAddAnna);
        EXPECT_NE(first.ProblemMessage(), "") << c.what;
        EXPECT_TRUE(first.MenuShown()) << c.what;
        EXPECT_EQ(first.dir.Read("zapis.dat"), Cards(3)) << c.what;
        EXPECT_EQ(first.dir.Read("data.idx"), CounterFile(3)) << c.what;
        EXPECT_FALSE(first.dir.Exists("data.idx.new")) << c.what;

        FaultyProgram retry(first.dir.fd());
        retry.Run(kAddAnna);
        EXPECT_EQ(retry.ProblemMessage(), "") << c.what;
        EXPECT_EQ(first.dir.Read("zapis.dat"), Cards(3) + Card({"Smith", "Anna"})) << c.what;
        EXPECT_EQ(first.dir.Read("data.idx"), CounterFile(4)) << c.what;
    }
}

// The same with the real permissions: files writable in a directory that is
// not, so the card could be written but no counter file made beside it.
TEST(AddRecord, ReadOnlyDirectoryStoresNothingAndARetryStoresOneCard) {
    const int result = InChild([] {
        if (!BecomeNobody()) return kSkipped;
        FaultyProgram first;
        first.dir.Write("zapis.dat", Cards(3));
        first.dir.Write("data.idx", CounterFile(3));
        first.dir.Write("setdata.dat", NumberedTitles());
        chmod(first.dir.path().c_str(), 0500);
        first.Run(kAddAnna);
        if (first.ProblemMessage().empty()) return 2;
        if (first.dir.Read("zapis.dat") != Cards(3)) return 3;
        chmod(first.dir.path().c_str(), 0700);
        FaultyProgram retry(first.dir.fd());
        retry.Run(kAddAnna);
        if (!retry.ProblemMessage().empty()) return 4;
        if (first.dir.Read("zapis.dat") != Cards(3) + Card({"Smith", "Anna"})) return 5;
        if (first.dir.Read("data.idx") != CounterFile(4)) return 6;
        return 0;
    });
    ASSERT_NE(result, kSkipped) << "cannot drop root";
    EXPECT_EQ(result, 0) << "2: no ProblemBox, 3: the card stayed, 4: the retry failed, "
                            "5: not exactly one card more, 6: counter";
}

}  // namespace
}  // namespace tabulon::test
