// Every write-side file system call of ADD, Record edit, SETUP and SORT made
// to fail in turn: each time the ProblemBox says so, the main menu comes
// back, and the card files are wholly as they were (or, for SETUP and SORT,
// where the failure came after the new bytes were safely stored, wholly as
// they were meant to become). Nothing is ever half written or lost, and a
// card that ADD or Record edit reports as not stored is not there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/error_trap.hpp"
#include "app/main_loop.hpp"
#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "fault_program.hpp"
#include "ops/session.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"
#include "support/card_files.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

struct Files {
    std::string records, counter, titles;
    bool workFile = false;
    bool operator==(const Files&) const = default;
};

Files Snapshot(const TempDir& dir) {
    return {dir.Read("zapis.dat"), dir.Read("data.idx"), dir.Read("setdata.dat"),
            dir.Exists("temp.dat")};
}

std::string Describe(const Files& f) {
    return "records " + std::to_string(f.records.size()) + " bytes, counter \"" + f.counter +
           "\", titles " + std::to_string(f.titles.size()) + " bytes" +
           (f.workFile ? ", work file left" : "");
}

struct Operation {
    const char* name;
    std::string keys;  // from the main menu
    // The states the files may be left in after a failure; the last one is
    // the state after success.
    std::vector<Files> allowed;
};

// A card is typed in again when ADD or Record edit says it was not stored:
// after their failures only the old state will do.
bool AllOrNothing(const Operation& op) {
    return op.name == std::string("ADD") || op.name == std::string("Record edit");
}

std::string Repeat(std::string_view keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

// Reverse-ordered cards, so SORT has to move every one.
std::string ReversedCards(int n) {
    std::string out;
    for (int i = n; i >= 1; --i) out += Card({"F", "NAME " + std::string(1, char('A' + i))});
    return out;
}

const Files kBefore{Cards(3), " 3 \r\n", NumberedTitles(), false};

std::vector<Operation> Operations() {
    const Files added{Cards(3) + Card({"Smith", "Anna"}), " 4 \r\n", NumberedTitles(), false};
    std::string edited = Cards(3);
    edited.replace(kRecordSize, kRecordSize,
                   Card({"FIRST 2X", "NAME 2", "", "", "", "", "", "", "", "", "", "", "NOTE"}));
    const Files sortBefore{ReversedCards(5), " 5 \r\n", NumberedTitles(), false};
    std::string sorted;
    for (int i = 1; i <= 5; ++i) sorted += Card({"F", "NAME " + std::string(1, char('A' + i))});
    std::string newTitles = NumberedTitles();
    newTitles.replace(0, kTitleWidth, Padded("Surname", kTitleWidth));
    return {
        {"ADD", "<down><enter>Smith<enter>Anna<c-f10>n", {kBefore, added}},
        {"Record edit",
         "<down><down><enter><down><enter>e<end>X<pgdn>NOTE<c-f10>",
         {kBefore, {edited, kBefore.counter, NumberedTitles(), false}}},
        {"SETUP",
         Repeat("<down>", 5) + "<enter><c-f3>Surname<c-f10>",
         {kBefore, {kBefore.records, kBefore.counter, newTitles, false}}},
        {"SORT",
         "<down><down><down><enter>",
         {sortBefore, {sorted, sortBefore.counter, NumberedTitles(), false}}},
    };
}

void Prepare(const TempDir& dir, const Files& f) {
    dir.Write("zapis.dat", f.records);
    dir.Write("data.idx", f.counter);
    dir.Write("setdata.dat", f.titles);
}

// The states a failure of call #k of this kind may leave. The write of the
// titles or the sorted cards is synced with fdatasync: failing either must
// leave the old bytes.
std::vector<Files> AllowedAfter(const Operation& op, FsCall call, int k) {
    if (AllOrNothing(op) || call == FsCall::DataSync || (call == FsCall::Write && k == 1))
        return {op.allowed.front()};
    return op.allowed;
}

bool IsAllowed(const Operation& op, const Files& after) {
    for (const Files& f : op.allowed)
        if (after == f) return true;
    return false;
}

// In a child: every operation of the matrix leaves a ProblemBox and an allowed
// state; 1 + the index of the first operation that did not.
int RunEachOperationExpectingAProblem(const std::function<void(FaultyProgram&)>& setUp,
                                      bool mustFail) {
    const std::vector<Operation> ops = Operations();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        FaultyProgram p;
        Prepare(p.dir, ops[i].allowed.front());
        setUp(p);
        p.Run(ops[i].keys);
        const Files after = Snapshot(p.dir);
        const bool problem = !p.ProblemMessage().empty();
        if (!p.MenuShown() || (mustFail && !problem) || !IsAllowed(ops[i], after) ||
            (!problem && !(after == ops[i].allowed.back())) ||
            (problem && AllOrNothing(ops[i]) && !(after == ops[i].allowed.front()))) {
            std::fprintf(stderr, "%s: problem box %d, %s\n", ops[i].name, problem,
                         Describe(after).c_str());
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

struct Kind {
    FsCall call;
    const char* name;
    int err;
};

TEST(FaultMatrix, EveryWriteStepFailingInTurnLosesNothing) {
    const Kind kinds[] = {
        {FsCall::Write, "write", ENOSPC},     {FsCall::Write, "write", EIO},
        {FsCall::DataSync, "fdatasync", EIO}, {FsCall::Sync, "fsync", EIO},
        {FsCall::Rename, "rename", EIO},      {FsCall::Close, "close", EIO},
        {FsCall::Open, "open", EACCES},
    };
    for (const Operation& op : Operations()) {
        for (const Kind& kind : kinds) {
            int k = 1;
            for (;; ++k) {
                ASSERT_LT(k, 50) << op.name << " " << kind.name << ": never succeeds";
                FaultyProgram p;
                Prepare(p.dir, op.allowed.front());
                p.fs.FailNth(kind.call, k, kind.err);
                p.Run(op.keys);
                const Files after = Snapshot(p.dir);
                const std::string where =
                    std::string(op.name) + ", " + kind.name + " #" + std::to_string(k);
                EXPECT_TRUE(p.MenuShown()) << where;
                if (p.fs.faultsFired() == 0) {
                    // No call of this kind was left to fail: the operation did its work.
                    EXPECT_EQ(p.ProblemMessage(), "") << where;
                    EXPECT_EQ(after, op.allowed.back()) << where << ": " << Describe(after);
                    break;
                }
                EXPECT_NE(p.ProblemMessage(), "") << where << ": no ProblemBox";
                if (kind.err == ENOSPC) {
                    EXPECT_EQ(p.ProblemMessage(), kGeneralMessage) << where;
                }
                bool allowed = false;
                for (const Files& f : AllowedAfter(op, kind.call, k))
                    allowed = allowed || after == f;
                EXPECT_TRUE(allowed) << where << ": " << Describe(after);
            }
        }
    }
}

// A full disk often takes part of a write before it refuses the rest.
TEST(FaultMatrix, WriteCutShortThenRefusedLeavesNoPartRecord) {
    for (const Operation& op : Operations()) {
        for (std::size_t taken : {std::size_t{1}, std::size_t{100}, std::size_t{282}}) {
            FaultyProgram p;
            Prepare(p.dir, op.allowed.front());
            p.fs.ShortWrite(1, taken);
            p.fs.FailNth(FsCall::Write, 2, ENOSPC);
            p.Run(op.keys);
            const Files after = Snapshot(p.dir);
            const std::string where = std::string(op.name) + ", " + std::to_string(taken);
            EXPECT_TRUE(p.MenuShown()) << where;
            if (p.fs.faultsFired() < 2) {  // nothing was left to refuse: the write went through
                EXPECT_EQ(after, op.allowed.back()) << where << ": " << Describe(after);
                continue;
            }
            EXPECT_EQ(p.ProblemMessage(), kGeneralMessage) << where;
            // Both faults hit the first write, so the files are as they were.
            EXPECT_EQ(after, op.allowed.front()) << where << ": " << Describe(after);
        }
    }
}

// A real full disk: a tiny file system of its own in a private mount
// namespace. The record file ends just short of a page, so the new card's
// bytes are cut at the page boundary; then nothing at all fits.
TEST(FaultMatrix, RealFullDiskStoresNothingHalfWay) {
    TempDir mountPoint;
    const int result = InChild([&] {
        const int flags = getuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        if (unshare(flags) != 0) return kSkipped;
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kSkipped;
        if (mount("tabulon", mountPoint.path().c_str(), "tmpfs", 0, "size=16k") != 0)
            return kSkipped;
        const int cards = open(mountPoint.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string before = Cards(14);  // 3962 bytes: card 15 crosses 4096
        FaultyProgram p(cards);
        auto put = [&](const char* name, const std::string& bytes) {
            const int fd = openat(cards, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool ok =
                write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            close(fd);
            return ok;
        };
        if (!put("zapis.dat", before) || !put("data.idx", " 14 \r\n") ||
            !put("setdata.dat", NumberedTitles()))
            return 2;
        // Fill every free page.
        const int filler = openat(cards, "filler", O_WRONLY | O_CREAT, 0644);
        const std::string page(4096, 'f');
        while (write(filler, page.data(), page.size()) > 0) {
        }
        while (write(filler, page.data(), 1) > 0) {
        }
        close(filler);
        p.Run("<down><enter>Smith<enter>Anna<c-f10>n");
        auto get = [&](const char* name) {
            std::string out(8192, '\0');
            const int fd = openat(cards, name, O_RDONLY);
            const ssize_t got = fd < 0 ? 0 : read(fd, out.data(), out.size());
            close(fd);
            out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            return out;
        };
        if (p.ProblemMessage() != kGeneralMessage) return 3;
        if (!p.MenuShown()) return 4;
        if (get("zapis.dat") != before) return 5;
        if (get("data.idx") != " 14 \r\n") return 6;
        return 0;
    });
    if (result == kSkipped) GTEST_SKIP() << "no private mount of a small file system here";
    EXPECT_EQ(result, 0) << "3: no general message, 4: no menu, 5: record file changed, "
                            "6: counter changed";
}

// A file-size limit cuts ADD's record part way, then refuses the rest.
TEST(FaultMatrix, FileSizeLimitStoresNothingHalfWay) {
    const int result = InChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = 3 * kRecordSize + 100;
        const rlimit lim{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return kSkipped;
        FaultyProgram p;
        Prepare(p.dir, kBefore);
        p.Run("<down><enter>Smith<enter>Anna<c-f10>n");
        if (p.ProblemMessage() != kGeneralMessage) return 3;
        if (!p.MenuShown()) return 4;
        if (!(Snapshot(p.dir) == kBefore)) return 5;
        return 0;
    });
    ASSERT_NE(result, kSkipped);
    EXPECT_EQ(result, 0) << "3: no general message, 4: no menu, 5: card files changed";
}

// Root passes every permission check, so these run as another user.
TEST(FaultMatrix, ReadOnlyDirectoryAndFilesGiveTheProblemBox) {
    const int result = InChild([] {
        if (!BecomeNobody()) return kSkipped;
        return RunEachOperationExpectingAProblem(
            [](FaultyProgram& p) {
                for (const char* name : {"zapis.dat", "data.idx", "setdata.dat"})
                    chmod(p.dir.File(name).c_str(), 0400);
                chmod(p.dir.path().c_str(), 0500);
            },
            true);
    });
    ASSERT_NE(result, kSkipped);
    EXPECT_EQ(result, 0) << "operation " << result << " of ADD, edit, SETUP, SORT";
}

// Only the directory read-only: writes in place may go through, new files cannot appear.
TEST(FaultMatrix, ReadOnlyDirectoryAloneLosesNothing) {
    const int result = InChild([] {
        if (!BecomeNobody()) return kSkipped;
        return RunEachOperationExpectingAProblem(
            [](FaultyProgram& p) { chmod(p.dir.path().c_str(), 0500); }, false);
    });
    ASSERT_NE(result, kSkipped);
    EXPECT_EQ(result, 0) << "operation " << result << " of ADD, edit, SETUP, SORT";
}

}  // namespace
}  // namespace tabulon::test
