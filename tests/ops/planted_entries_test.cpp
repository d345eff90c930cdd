// Entries planted at the five card-file names (a link to a file outside the
// directory, a dangling link, a FIFO, a directory, a device), run through
// every menu item that opens the name. Nothing outside the directory may
// change, a link is never turned into a copy, nothing blocks, and each case
// ends at the main menu: the card files refused with the general message,
// the work files removed as leftovers (a directory there is refused).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/error_trap.hpp"
#include "fault_program.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kOutsideBytes = "not a card file\n";
constexpr unsigned kSecondsBeforeHung = 10;

enum class Kind { LinkToFile, DanglingLink, Fifo, Directory, Device };

struct Item {
    const char* name;
    const char* keys;  // from the main menu back to it
};

// Each opens the files it names: FIND finds card 1 and shows it with the
// titles, BROWSE shows card 1 in the record view.
const Item kFind{"FIND", "<enter>first 1<enter>n"};
const Item kAdd{"ADD", "<down><enter>Smith<enter>Anna<c-f10>n"};
const Item kBrowse{"BROWSE", "<down><down><enter><enter><esc><esc>"};
const Item kSort{"SORT", "<down><down><down><enter>"};
const Item kPrint{"PRINT", "<down><down><down><down><enter><enter>"};
const Item kSetup{"SETUP", "<down><down><down><down><down><enter>T<c-f10>"};

// Three cards out of name order, so SORT has work to do.
std::string ThreeCards() {
    return Card({"FIRST 1", "NAME C"}) + Card({"FIRST 2", "NAME A"}) + Card({"FIRST 3", "NAME B"});
}

constexpr const char* kCounter = " 3 \r\n";

void Good(const TempDir& d) {
    d.Write("zapis.dat", ThreeCards());
    d.Write("data.idx", kCounter);
    d.Write("setdata.dat", NumberedTitles());
}

// The record and counter files once the item has done its work.
struct Work {
    std::string records;
    std::string counter;
};

struct Case {
    const char* name;  // where the entry is planted
    Item item;
    // For a work file of the program's own: the entry is removed as a
    // leftover and the item does this work. Without: the entry is refused.
    std::optional<Work> leftover;
};

std::vector<Case> Cases() {
    const Work added{ThreeCards() + Card({"Smith", "Anna"}), " 4 \r\n"};
    const Work sorted{
        RecordOf(ThreeCards(), 2) + RecordOf(ThreeCards(), 3) + RecordOf(ThreeCards(), 1),
        kCounter};
    return {
        {"zapis.dat", kFind, {}},    {"zapis.dat", kAdd, {}},      {"zapis.dat", kBrowse, {}},
        {"zapis.dat", kSort, {}},    {"zapis.dat", kPrint, {}},    {"setdata.dat", kFind, {}},
        {"setdata.dat", kAdd, {}},   {"setdata.dat", kBrowse, {}}, {"setdata.dat", kPrint, {}},
        {"setdata.dat", kSetup, {}}, {"data.idx", kAdd, {}},       {"data.idx.new", kAdd, added},
        {"temp.dat", kSort, sorted},
    };
}

// What an entry is, without following a link: its type and, for a link, where it points.
std::string Describe(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISDIR(st.st_mode)) return "directory";
    if (S_ISCHR(st.st_mode)) return "device";
    if (S_ISREG(st.st_mode)) return "file";
    return "other";
}

std::vector<std::string> Listing(const TempDir& d) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
        names.push_back(e.path().filename().string() + ": " + Describe(e.path().string()));
    std::sort(names.begin(), names.end());
    return names;
}

// false when this kind of entry cannot be made here (a device needs root).
bool Plant(Kind kind, const TempDir& d, const std::string& name, const TempDir& outside) {
    d.Remove(name);
    const std::string at = d.File(name);
    switch (kind) {
        case Kind::LinkToFile:
            return symlink(outside.File("target").c_str(), at.c_str()) == 0;
        case Kind::DanglingLink:
            return symlink(outside.File("missing").c_str(), at.c_str()) == 0;
        case Kind::Fifo:
            return mkfifo(at.c_str(), 0600) == 0;
        case Kind::Directory:
            return mkdir(at.c_str(), 0700) == 0;
        case Kind::Device:  // another /dev/null
            return mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    return false;
}

struct Seen {
    std::string message;  // the ProblemBox's, "" for none
    bool menu = false;
    bool hung = false;
};

// The program run in a child on the card directory `cards`, so that an open
// that blocks for ever ends the child, not the test.
Seen RunInChild(int cards, const std::string& keys) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {.message = "no pipe"};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        alarm(kSecondsBeforeHung);
        std::string out;
        {
            FaultyProgram p(cards);
            p.Run(keys);
            out = (p.MenuShown() ? "M" : "-") + p.ProblemMessage();
        }
        const bool sent =
            write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(sent ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string in;
    char buf[256];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        in.append(buf, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return {.message = "", .menu = false, .hung = WTERMSIG(status) == SIGALRM};
    if (in.empty()) return {.message = "no answer from the child"};
    return {.message = in.substr(1), .menu = in[0] == 'M'};
}

class PlantedEntries : public ::testing::TestWithParam<Kind> {};

TEST_P(PlantedEntries, NothingOutsideChangesAndEachItemEndsAtTheMenu) {
    const Kind kind = GetParam();
    for (const Case& c : Cases()) {
        const std::string where = std::string(c.name) + ", " + c.item.name;
        TempDir outside;
        outside.Write("target", kOutsideBytes);
        TempDir cards;
        Good(cards);
        if (!Plant(kind, cards, c.name, outside)) {
            ASSERT_EQ(kind, Kind::Device) << where << ": cannot plant the entry";
            GTEST_SKIP() << "making a device node needs root";
        }
        const std::string planted = Describe(cards.File(c.name));
        const std::vector<std::string> outsideBefore = Listing(outside);

        // A directory is never taken for a leftover work file.
        const std::optional<Work> work =
            kind == Kind::Directory ? std::nullopt : std::optional<Work>(c.leftover);
        // What the card directory holds afterwards: each card file a file
        // with these bytes, and the planted entry as it was unless removed.
        std::map<std::string, std::string> files{
            {"zapis.dat", ThreeCards()}, {"data.idx", kCounter}, {"setdata.dat", NumberedTitles()}};
        if (work) {
            files["zapis.dat"] = work->records;
            files["data.idx"] = work->counter;
        }
        files.erase(c.name);
        std::vector<std::string> listing;
        for (const auto& [file, bytes] : files) listing.push_back(file + ": file");
        if (!work) listing.push_back(c.name + (": " + planted));
        std::sort(listing.begin(), listing.end());

        const Seen seen = RunInChild(cards.fd(), c.item.keys);

        if (seen.hung) {
            ADD_FAILURE() << where << ": blocked";
            continue;
        }
        EXPECT_TRUE(seen.menu) << where << ": no main menu at the end";
        EXPECT_EQ(Listing(outside), outsideBefore) << where;
        EXPECT_EQ(outside.Read("target"), kOutsideBytes) << where;
        EXPECT_EQ(seen.message, work ? "" : kGeneralMessage) << where;
        EXPECT_EQ(Listing(cards), listing) << where;
        for (const auto& [file, bytes] : files)
            EXPECT_EQ(cards.Read(file), bytes) << where << ": " << file;
    }
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    const char* const names[] = {"LinkToFile", "DanglingLink", "Fifo", "Directory", "Device"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedEntries,
                         ::testing::Values(Kind::LinkToFile, Kind::DanglingLink, Kind::Fifo,
                                           Kind::Directory, Kind::Device),
                         KindName);

}  // namespace
}  // namespace tabulon::test
