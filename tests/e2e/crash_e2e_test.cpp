// The real program killed (SIGKILL) at seeded random moments while it sorts
// a full card file, stores a new card and rewrites an edited one: afterwards
// each card file is wholly the old one or wholly the new one, and the next
// start shows the main menu.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;
using std::chrono::milliseconds;

PtyTerminal::Options In(const TempDir& dir) {
    PtyTerminal::Options o;
    o.dir = dir.path();
    return o;
}

std::string NamedCard(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "NAME %05d", i);
    return Card({"F", name});
}

struct Outcome {
    std::string records, counter;
};

// Starts TABULON, runs `keys` from the menu, kills it after `delay`, then
// checks the next start; returns what the files hold after the kill.
Outcome KillDuring(const TempDir& dir, const std::string& keys, milliseconds delay) {
    {
        PtyTerminal t(In(dir));
        EXPECT_TRUE(WaitForMainMenu(t));
        t.Send(keys);
        std::this_thread::sleep_for(delay);
        t.Signal(SIGKILL);
        EXPECT_EQ(t.WaitForExit(), 128 + SIGKILL);
    }
    Outcome out{dir.Read("zapis.dat"), dir.Read("data.idx")};
    PtyTerminal again(In(dir));
    EXPECT_TRUE(WaitForMainMenu(again)) << "no main menu after the kill";
    return out;
}

TEST(CrashE2E, KilledWhileSortingLeavesTheOldFileOrTheSortedOne) {
    constexpr int kCards = 32767;
    std::string reversed, sorted;
    for (int i = kCards; i >= 1; --i) reversed += NamedCard(i);
    for (int i = 1; i <= kCards; ++i) sorted += NamedCard(i);
    std::mt19937 gen(20240611);
    std::uniform_int_distribution<int> delay(0, 80);  // the whole sort takes about this long
    int sawOld = 0, sawNew = 0;
    for (int run = 0; run < 20; ++run) {
        TempDir dir;
        dir.Write("zapis.dat", reversed);
        dir.Write("data.idx", " 32767 \r\n");
        dir.Write("setdata.dat", NumberedTitles());
        const Outcome o =
            KillDuring(dir, std::string(keys::kDown) + keys::kDown + keys::kDown + keys::kEnter,
                       milliseconds(delay(gen)));
        const bool old = o.records == reversed;
        const bool sortedNow = o.records == sorted;
        EXPECT_TRUE(old || sortedNow) << "run " << run << ": " << o.records.size() << " bytes";
        EXPECT_EQ(o.counter, " 32767 \r\n") << "run " << run;
        sawOld += old;
        sawNew += sortedNow;
    }
    std::printf("sort kills: %d before the rename, %d after\n", sawOld, sawNew);
}

// Three cards, their counter and titles: the files ADD and edit start from.
void WriteThreeCards(const TempDir& dir) {
    dir.Write("zapis.dat", Cards(3));
    dir.Write("data.idx", " 3 \r\n");
    dir.Write("setdata.dat", NumberedTitles());
}

TEST(CrashE2E, KilledWhileStoringANewCardLosesNothing) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> delay(0, 120);
    const std::string added = Cards(3) + Card({"Smith", "Anna"});
    for (int run = 0; run < 15; ++run) {
        TempDir dir;
        WriteThreeCards(dir);
        const Outcome o = KillDuring(dir,
                                     std::string(keys::kDown) + keys::kEnter + "Smith" +
                                         keys::kEnter + "Anna" + keys::kCtrlF10,
                                     milliseconds(delay(gen)));
        const bool before = o.records == Cards(3) && o.counter == " 3 \r\n";
        const bool storedOnly = o.records == added && o.counter == " 3 \r\n";
        const bool after = o.records == added && o.counter == " 4 \r\n";
        EXPECT_TRUE(before || storedOnly || after) << "run " << run << ": " << o.records.size()
                                                   << " bytes, counter \"" << o.counter << "\"";
    }
}

TEST(CrashE2E, KilledWhileRewritingAnEditedCardLosesNothing) {
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> delay(0, 120);
    std::string edited = Cards(3);
    edited.replace(0, kRecordSize, Card({"FIRST 1X", "NAME 1"}));
    for (int run = 0; run < 15; ++run) {
        TempDir dir;
        WriteThreeCards(dir);
        const Outcome o = KillDuring(dir,
                                     std::string(keys::kDown) + keys::kDown + keys::kEnter +
                                         keys::kEnter + "e" + keys::kEnd + "X" + keys::kCtrlF10,
                                     milliseconds(delay(gen)));
        EXPECT_TRUE(o.records == Cards(3) || o.records == edited)
            << "run " << run << ": " << o.records.size() << " bytes";
        EXPECT_EQ(o.counter, " 3 \r\n") << "run " << run;
    }
}

}  // namespace
}  // namespace tabulon::test
