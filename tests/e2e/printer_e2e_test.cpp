// The real binary and a signal while it prints. With a print command that
// never ends, SIGTERM still ends TABULON at once while it waits for the
// command after a PRINT, and the command, which has its whole job, is left
// to finish. A print cut short by a signal stops its command instead, and a
// printer that keeps the cards waiting does not keep the program either.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "e2e/command_run.hpp"
#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// The command's whole process group killed when the test ends, however it
// ends: a failed assertion must not leave the never-ending command behind.
class CommandReaper {
  public:
    explicit CommandReaper(std::string pidFile) : pidFile_(std::move(pidFile)) {}
    ~CommandReaper() {
        if (const pid_t pid = Pid(); pid > 0) kill(-pid, SIGKILL);
    }
    CommandReaper(const CommandReaper&) = delete;
    CommandReaper& operator=(const CommandReaper&) = delete;
    // The command's pid, also its process group's id; 0 before it has started.
    pid_t Pid() const {
        pid_t pid = 0;
        std::ifstream(pidFile_) >> pid;
        return pid;
    }

  private:
    std::string pidFile_;
};

TEST(PrinterE2E, SigtermEndsTheWaitForAPrintCommandThatNeverEnds) {
    TempDir dir;
    dir.Write("zapis.dat", Card({"Ann", "Adams", "York"}));
    dir.Write("setdata.dat", Titles({"First name", "Surname", "Town"}));
    dir.Write("data.idx", " 1 \r\n");
    const std::string pidFile = dir.File("command.pid");
    const CommandReaper reaper(pidFile);
    PtyTerminal t({.dir = dir.path(),
                   .env = {"TABULON_PRINTER=|echo $$ > '" + pidFile + "'; exec sleep 1000"}});
    ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
    ASSERT_TRUE(ChooseMenuItem(t, 4)) << t.Dump();  // PRINT
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("Is the printer ready ?"); })) << t.Dump();
    t.Send(keys::kEnter);
    ASSERT_TRUE(t.WaitForText(6, 16, "PRINTING")) << t.Dump();
    // The card is in the pipe by now; the command is being waited for, and
    // the printer's time limit (10 s) is far off.
    t.Settle();
    EXPECT_EQ(t.WaitForExit(std::chrono::milliseconds(100)), std::nullopt);
    t.Signal(SIGTERM);
    EXPECT_EQ(t.WaitForExit(std::chrono::seconds(3)), 128 + SIGTERM) << t.Dump();
    const pid_t command = reaper.Pid();
    ASSERT_GT(command, 0);
    EXPECT_EQ(kill(command, 0), 0);  // still running
}

// Waits up to 10 s for `done`.
bool Within10s(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// Far more cards than a one-page pipe holds.
std::string ManyCards() {
    std::string cards;
    for (int i = 1; i <= 200; ++i) cards += Card({"card " + std::to_string(i)});
    return cards;
}

// `tabulon print` and what it started, ended whatever the test came to.
struct Printing {
    pid_t tabulon = -1;
    std::string groupFile;  // where the print command notes its process group
    // Its status, once it has ended within `limit`.
    std::optional<int> EndWithin(std::chrono::milliseconds limit) {
        const std::optional<int> status = WaitStatusWithin(tabulon, limit);
        if (status) tabulon = -1;
        return status;
    }
    ~Printing() {
        pid_t group = 0;
        std::ifstream(groupFile) >> group;
        if (group > 0) kill(-group, SIGKILL);
        if (tabulon > 0) {
            kill(tabulon, SIGKILL);
            WaitStatus(tabulon);
        }
    }
};

// The command line's print ended by each exit signal while its print command
// has only part of the job: the command gets SIGTERM before its input ends,
// so that it never takes the cut job for a whole one, and the status is
// 128 + the signal.
TEST(PrinterE2E, ASignalStopsTheCommandOfACutPrint) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir d;
        d.Write("zapis.dat", ManyCards());
        // The stand-in takes a little of the job, says so, and takes the rest
        // only once the test lets it ("go"), after TABULON has had its signal.
        // Only a whole job leaves "whole"; SIGTERM leaves "stopped".
        d.Write("stand-in",
                "echo $$ > group\n"
                "trap 'touch stopped; exit 1' TERM\n"
                "head -c 100 > /dev/null\n"
                "touch started\n"
                "while [ ! -e go ]; do sleep 0.05; done\n"
                "cat > /dev/null\n"
                "touch whole\n");
        Printing p{.groupFile = d.File("group")};
        p.tabulon =
            StartTabulon({"-C", d.path(), "print"}, "/dev/null", {"TABULON_PRINTER=|sh stand-in"});
        ASSERT_TRUE(Within10s([&] { return d.Exists("started"); }));
        kill(p.tabulon, sig);
        const std::optional<int> status = p.EndWithin(std::chrono::seconds(10));
        d.Write("go", "");
        ASSERT_TRUE(Within10s([&] { return d.Exists("stopped") || d.Exists("whole"); }));
        EXPECT_EQ(status, 128 + sig);
        EXPECT_TRUE(d.Exists("stopped"));
        EXPECT_FALSE(d.Exists("whole"));
    }
}

// A printer that keeps the cards waiting (a FIFO nobody reads, as a stuck
// device would) does not keep the program from ending at a signal: it ends
// at once with 128 + the signal, not after the printer's time limit.
TEST(PrinterE2E, ASignalEndsAPrintToAPrinterThatKeepsTheCardsWaiting) {
    TempDir d;
    d.Write("zapis.dat", ManyCards());
    ASSERT_EQ(mkfifo(d.File("printer").c_str(), 0600), 0);
    const int reader = open(d.File("printer").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Printing p;
    p.tabulon = StartTabulon({"-C", d.path(), "print"}, "/dev/null",
                             {"TABULON_PRINTER=" + d.File("printer")});
    const auto waiting = [&] {
        int queued = 0;
        return ioctl(reader, FIONREAD, &queued) == 0 && queued > 0;
    };
    EXPECT_TRUE(Within10s(waiting));
    kill(p.tabulon, SIGTERM);
    EXPECT_EQ(p.EndWithin(std::chrono::seconds(5)), 128 + SIGTERM);
    close(reader);
}

}  // namespace
}  // namespace tabulon::test
