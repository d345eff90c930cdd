// The real binary with a print command that never ends: SIGTERM still ends
// TABULON at once while it waits for the command after a PRINT, and the
// command, which has its whole job, is left to finish.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <utility>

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

}  // namespace
}  // namespace tabulon::test
