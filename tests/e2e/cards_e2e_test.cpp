// The card operations through the real binary on a terminal: titles set up,
// cards added, listed, viewed and edited, and the files left behind.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/program_test.hpp"
#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

class CardsE2E : public ProgramTest {
  protected:
    void SetUp() override {
        Start();
        WaitForMenu();
    }
};

TEST_F(CardsE2E, SetupAddBrowseViewEditQuit) {
    PtyTerminal& t = *term;
    const std::string down = keys::kDown;

    // SETUP: the first two titles.
    t.Send(std::string(keys::kUp) + keys::kUp + keys::kUp + keys::kEnter);
    Expect(18, 20, "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░ ");
    t.Send("First" + down + "Last");
    Expect(7, 6, "Last");
    t.Send(keys::kCtrlF10);
    WaitForMenu();

    // ADD RECORD: two cards, Yes between them.
    t.Send(down + keys::kEnter);
    Expect(7, 6, "Last          ");
    t.Send(std::string("Anna") + keys::kEnter + "Smith");
    Expect(7, 20, "Smith");
    t.Send(keys::kCtrlF10);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("NEXT RECORD ?"); })) << Screen();
    t.Send(keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] {
        return !t.Contains("NEXT RECORD ?") && t.Text(6, 20, 5) == "     ";
    })) << Screen();
    t.Send(std::string("Bob") + keys::kEnter + "Jones");
    Expect(7, 20, "Jones");
    t.Send(keys::kCtrlF10);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("NEXT RECORD ?"); })) << Screen();
    t.Send("n");
    WaitForMenu();

    // BROWSE/EDIT: the list, then card 2 in the record view.
    t.Send(down + down + keys::kEnter);
    Expect(7, 25, " 1 ");
    Expect(7, 33, "Smith                    ");
    Expect(8, 33, "Jones                    ");
    EXPECT_EQ(t.CellAt(7, 33).fg, xterm::kRed);
    EXPECT_EQ(t.CellAt(7, 33).bg, xterm::kLightGrey);
    EXPECT_EQ(t.CellAt(8, 33).bg, xterm::kBrown);
    t.Send(down + keys::kEnter);
    Expect(6, 50, "[ 2 / 2 ]");
    Expect(7, 9, "First         Bob");
    Expect(8, 9, "Last          Jones");
    Expect(23, 64, "<E> EDIT");

    // Record edit: Bob becomes Rob.
    t.Send("e");
    Expect(1, 1, " 2 ");
    Expect(6, 20, "Bob");
    t.Send("R");
    Expect(6, 20, "Rob");
    t.Send(keys::kCtrlF10);
    WaitForMenu();

    // QUIT.
    t.Send(std::string(keys::kEnd) + keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("OK to Exit?"); })) << Screen();
    t.Send(keys::kEnter);
    EXPECT_EQ(t.WaitForExit(), 0);

    EXPECT_EQ(dir.Read("zapis.dat"), Card({"Anna", "Smith"}) + Card({"Rob", "Jones"}));
    EXPECT_EQ(dir.Read("data.idx"), " 2 \r\n");
    EXPECT_EQ(dir.Read("setdata.dat"), Titles({"First", "Last"}));
}

TEST_F(CardsE2E, SecondProgramInTheSameDirectoryIsRefusedWithOneLine) {
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.argv = {"/bin/sh", "-c", std::string("exec '") + TABULON_BINARY + "' 2>stderr.txt"};
    PtyTerminal second(o);
    EXPECT_EQ(second.WaitForExit(), 1);
    const std::string err = dir.Read("stderr.txt");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    // The first one still runs and answers its keys.
    term->Send(keys::kDown);
    ASSERT_TRUE(term->WaitFor([&] { return term->CellAt(11, 64).bg == xterm::kCyan; })) << Screen();
}

}  // namespace
}  // namespace tabulon::test
