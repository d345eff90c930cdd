// Damaged card files opened through every menu item: each either works or
// shows its message in the ProblemBox and the main menu comes back; none
// crashes (the sanitizer build stays clean).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "app/error_trap.hpp"
#include "fault_program.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// The menu items in order, each walked through its main path.
const char* const kItems[] = {
    "<enter>a<enter><enter><enter><enter>",           // FIND
    "<down><enter>X<c-f10>n",                         // ADD
    "<down><down><enter><enter>e<end>Z<c-f10>",       // BROWSE, view, edit
    "<down><down><down><enter>",                      // SORT
    "<down><down><down><down><enter><enter>",         // PRINT to a file
    "<down><down><down><down><down><enter>T<c-f10>",  // SETUP
};
// One letter for each entry of kItems, in the same order; RunItem uses one index for both and for
// BadFile::expect.
constexpr const char* kItemNames = "FABSPU";

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// One kind of damage and the outcome expected from each menu item. make prepares the directory
// before the program runs in it, and expect must have one character for each item.
struct BadFile {
    const char* what;
    std::function<void(const TempDir&)> make;
    // Per menu item (FIND ADD BROWSE SORT PRINT SETUP): 'w' works with no
    // box, 'g' the general message, '?' either.
    const char* expect;
};

// Writes a matching set of cards, counter and titles. The makers below start from it and then
// damage one file, so that a box can be put down to that file.
void Good(const TempDir& d, int cards = 3) {
    d.Write("zapis.dat", Cards(cards));
    d.Write("data.idx", CounterFile(static_cast<std::size_t>(cards)));
    d.Write("setdata.dat", NumberedTitles());
}

// The file must go first, since mkdir fails on a name already in use. A failed assertion leaves
// only this helper, not the test that called it.
void Directory(const TempDir& d, const char* name) {
    d.Remove(name);
    ASSERT_EQ(mkdir(d.File(name).c_str(), 0700), 0);
}

// Reads as a table of which items depend on which file. A broken counter, for instance, can
// disturb only ADD, so its other five letters are w.
std::vector<BadFile> BadFiles() {
    return {
        {"record file of random bytes",
         [](const TempDir& d) {
             Good(d, 20);
             // The size is still exactly 20 cards, so the counter agrees with it and only the
             // contents are nonsense.
             d.Write("zapis.dat", RandomBytes(20 * kRecordSize, 1));
         },
         "wwwwww"},
        {"record file with a partial last record of 142 bytes",
         [](const TempDir& d) {
             Good(d, 5);
             // The counter says 5, the number of whole cards; the 142 bytes after them are not
             // counted.
             d.Write("zapis.dat", RandomBytes(5 * kRecordSize + 142, 2));
         },
         "wwwwww"},
        {"record file of 141 odd bytes",
         [](const TempDir& d) {
             Good(d, 0);
             // There is no whole card, and the counter says so. ADD works here, whereas the same
             // kind of file without a counter is refused.
             d.Write("zapis.dat", RandomBytes(141, 3));
         },
         "wwwwww"},
        {"record file of one byte",
         [](const TempDir& d) {
             Good(d, 0);
             d.Write("zapis.dat", "x");
         },
         "wwwwww"},
        {"record file of 32768 records", [](const TempDir& d) { Good(d, 32768); }, "?gwggw"},
        {"empty counter file",
         [](const TempDir& d) {
             Good(d);
             d.Write("data.idx", "");
         },
         "wgwwww"},
        {"garbage counter file",
         [](const TempDir& d) {
             Good(d);
             d.Write("data.idx", RandomBytes(40, 4));
         },
         "w?wwww"},
        {"negative counter",
         [](const TempDir& d) {
             Good(d);
             // ADD is expected to work with a negative counter, unlike the counters that are
             // empty, too large or made of CRs only.
             d.Write("data.idx", "-5 \r\n");
         },
         "wwwwww"},
        {"huge counter",
         [](const TempDir& d) {
             Good(d);
             d.Write("data.idx", " 99999 \r\n");
         },
         "wgwwww"},
        {"counter of CRs only",
         [](const TempDir& d) {
             Good(d);
             d.Write("data.idx", "\r\r\r");
         },
         "wgwwww"},
        {"title file of 1 byte",
         [](const TempDir& d) {
             Good(d);
             d.Write("setdata.dat", "T");
         },
         "wwwwww"},
        {"title file of 181 bytes",
         [](const TempDir& d) {
             Good(d);
             d.Write("setdata.dat", NumberedTitles().substr(0, 181));
         },
         "wwwwww"},
        {"title file of 500 bytes",
         [](const TempDir& d) {
             Good(d);
             d.Write("setdata.dat", RandomBytes(500, 5));
         },
         "wwwwww"},
        {"directory for the record file",
         [](const TempDir& d) {
             Good(d);
             // Stands where the cards belong, so the five items that read cards must show the box.
             Directory(d, "zapis.dat");
         },
         "ggggg?"},
        {"directory for the title file",
         [](const TempDir& d) {
             Good(d);
             Directory(d, "setdata.dat");
         },
         "?g?wgg"},
        {"directory for the counter file",
         [](const TempDir& d) {
             Good(d);
             Directory(d, "data.idx");
         },
         "wgwwww"},
        {"directory for the work file",
         [](const TempDir& d) {
             Good(d);
             // Only the outcome of SORT is left open; the other items must not be disturbed by
             // this name.
             Directory(d, "temp.dat");
         },
         "www?ww"},
    };
}

// 0 when the item did what `expect` says; otherwise a line saying what it did.
std::string RunItem(const BadFile& bad, int item) {
    // A new program and directory for each item, so that what one item writes cannot affect the
    // next.
    FaultyProgram p;
    bad.make(p.dir);
    p.Run(kItems[item]);
    const std::string message = p.ProblemMessage();
    const char want = bad.expect[item];
    std::string what = std::string(bad.what) + ", " + kItemNames[item] + ": ";
    // The first two checks hold for every outcome: the program must not end, and after a box the
    // menu must return. Only then does the expected letter count, and '?' passes both remaining
    // checks.
    if (p.ended) return what + "the program ended";
    if (!message.empty() && !p.MenuShown()) return what + "no main menu after the box";
    if (want == 'w' && !message.empty()) return what + "unexpected box \"" + message + "\"";
    if (want == 'g' && message != kGeneralMessage) return what + "box \"" + message + "\"";
    return "";
}

TEST(BadFiles, EveryMenuItemWorksOrShowsItsMessage) {
    for (const BadFile& bad : BadFiles())
        for (int item = 0; item < 6; ++item) {
            const std::string problem = RunItem(bad, item);
            EXPECT_EQ(problem, "");
        }
}

// Unreadable card files: run as another user, as root reads anything.
TEST(BadFiles, UnreadableCardFilesGiveTheProblemBox) {
    // Empties the output buffers before the fork, as the child would otherwise hold a copy of
    // pending text and could print it again.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is dropped first, because after setuid the process may no longer change it.
        // Status 77 tells the parent that the drop failed, as opposed to a failed item.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        const BadFile bad{"unreadable record and title files",
                          [](const TempDir& d) {
                              Good(d);
                              // Done after Good has written the files. The counter stays readable,
                              // and every item must still show the general message.
                              chmod(d.File("zapis.dat").c_str(), 0);
                              chmod(d.File("setdata.dat").c_str(), 0);
                          },
                          "gggggg"};
        for (int item = 0; item < 6; ++item) {
            const std::string problem = RunItem(bad, item);
            if (!problem.empty()) {
                // An expectation that failed in the child would not reach the parent's results, so
                // the text goes to stderr and the outcome into the exit status.
                std::fprintf(stderr, "%s\n", problem.c_str());
                _exit(1);
            }
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash ends the child by a signal and is told apart here from an ordinary failure, before
    // the exit status is read.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 77) << "cannot drop root";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tabulon::test
