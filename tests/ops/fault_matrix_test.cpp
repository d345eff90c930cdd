// Every write-side file system call of ADD, Record edit, SETUP and SORT made
// to fail in turn: each time the ProblemBox says so, the main menu comes
// back, and the card files are wholly as they were (or, where the failure
// came after the new bytes were safely stored, wholly as they were meant to
// become). Nothing is ever half written or lost.

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/main_loop.hpp"
#include "card_files.hpp"
#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "console/printer.hpp"
#include "ops/session.hpp"
#include "store/card_store.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kGeneralMessage = "             ERROR HAS OCCURED                ";

bool ShowsProblemBox(const Screen& screen) {
    return screen.Text(18, 15, 52).find(" We've got a problem ") != std::string::npos;
}

// Keys from a script until a ProblemBox appears; one key dismisses it, and
// the run ends at the next key wait, which is the main menu's. So the keys
// meant for the rest of an abandoned operation never reach another one.
class StopAtProblemBox : public HeadlessBackend {
  public:
    Keystroke ReadKey(bool wait) override {
        if (dismissed_) throw ScriptEnded();
        if (!frames().empty() && ShowsProblemBox(frames().back())) {
            message_ = frames().back().Text(19, 19, 46);
            dismissed_ = true;
            return Keystroke::Char('x');
        }
        return HeadlessBackend::ReadKey(wait);
    }
    const std::string& message() const { return message_; }

  private:
    bool dismissed_ = false;
    std::string message_;
};

// The whole program on the headless console, its store on the faulty file system.
struct FaultyProgram {
    TempDir dir;
    FaultyFileSystem fs;
    StopAtProblemBox backend;
    Console console{backend};
    CardStore store{dir.fd(), fs};
    PrinterChannel printer{dir.File("printer.out")};
    Session session{console, store, printer};

    void Run(const std::string& keys) {
        backend.Type(keys);
        try {
            RunProgram(session);
            ADD_FAILURE() << "the program ended";
        } catch (const ScriptEnded&) {
        }
    }
    // The ProblemBox's message, or "" when none was shown.
    std::string ProblemMessage() const { return backend.message(); }
    bool MenuShown() const {
        const Screen& last = backend.frames().back();
        return last.at(10, 61).bg() == 3 && last.at(19, 19).ch == 177;
    }
};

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
    const Files addedCounterBehind{added.records, kBefore.counter, NumberedTitles(), false};
    std::string edited = Cards(3);
    edited.replace(kRecordSize, kRecordSize,
                   Card({"FIRST 2X", "NAME 2", "", "", "", "", "", "", "", "", "", "", "NOTE"}));
    const Files sortBefore{ReversedCards(5), " 5 \r\n", NumberedTitles(), false};
    std::string sorted;
    for (int i = 1; i <= 5; ++i) sorted += Card({"F", "NAME " + std::string(1, char('A' + i))});
    std::string newTitles = NumberedTitles();
    newTitles.replace(0, kTitleWidth, Padded("Surname", kTitleWidth));
    return {
        {"ADD", "<down><enter>Smith<enter>Anna<c-f10>n", {kBefore, addedCounterBehind, added}},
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
                for (const Files& f : op.allowed) allowed = allowed || after == f;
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
            bool allowed = false;
            for (const Files& f : op.allowed) allowed = allowed || after == f;
            EXPECT_TRUE(allowed) << where << ": " << Describe(after);
        }
    }
}

}  // namespace
}  // namespace tabulon::test
