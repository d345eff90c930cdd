// Signals while a form is open: the program ends at once with 128 + the
// signal, nothing half written, and the terminal given back. (An unknown
// TERM and TERM=dumb are refused in main_menu_e2e_test.cpp.)

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "pty_terminal.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

TEST(TerminalFaultsE2E, SignalInAFormEndsPromptlyAndRestoresTheTerminal) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        TempDir dir;
        dir.Write("zapis.dat", Cards(3));
        dir.Write("data.idx", " 3 \r\n");
        dir.Write("setdata.dat", NumberedTitles());
        PtyTerminal::Options o;
        o.dir = dir.path();
        PtyTerminal t(o);
        ASSERT_TRUE(t.WaitForText(10, 64, "FIND RECORD")) << sig;
        t.Send(std::string(keys::kDown) + keys::kEnter + "Half typed");
        ASSERT_TRUE(t.WaitFor([&] { return t.Contains("Half typed"); })) << sig;
        t.Signal(sig);
        EXPECT_EQ(t.WaitForExit(std::chrono::milliseconds(3000)), 128 + sig) << sig;
        EXPECT_FALSE(t.altScreen()) << sig << ": the terminal was not given back";
        EXPECT_TRUE(t.cursorVisible()) << sig;
        EXPECT_EQ(dir.Read("zapis.dat"), Cards(3)) << sig;
        EXPECT_EQ(dir.Read("data.idx"), " 3 \r\n") << sig;
        EXPECT_FALSE(dir.Exists("data.idx.new")) << sig;
    }
}

}  // namespace
}  // namespace tabulon::test
