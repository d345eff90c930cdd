// The real binary on a terminal of 80x24, the size most terminals open at:
// every screen shows rows 1 to 24 of the 80x25 screen, cell for cell and
// with the cursor where it is at 80x25, and nothing scrolls; row 25, left
// out, holds only the shading or the bottom edge of BROWSE/EDIT's frame.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/program_test.hpp"
#include "e2e/pty_terminal.hpp"
#include "e2e/screen_picture.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

using TwentyFourRowsE2E = ProgramTest;

// The same cards in two directories, one for each terminal.
struct Side {
    explicit Side(int rows) {
        dir.Write("setdata.dat", Titles({"First", "Last"}));
        dir.Write("zapis.dat", Card({"Anna", "Smith"}) + Card({"Bob", "Jones"}));
        dir.Write("data.idx", " 2 \r\n");
        PtyTerminal::Options o;
        o.dir = dir.path();
        o.rows = rows;
        term.emplace(o);
    }
    TempDir dir;
    std::optional<PtyTerminal> term;
};

// Waits until `text` shows at (row, col), or anywhere for row 0.
bool WaitForMark(PtyTerminal& t, int row, int col, const char* text) {
    if (row > 0) return t.WaitForText(row, col, text);
    return t.WaitFor([&] { return t.Contains(text); });
}

TEST_F(TwentyFourRowsE2E, EveryScreenShowsRows1To24AsAt80x25) {
    const std::string down = keys::kDown;
    const std::string enter = keys::kEnter;
    struct Case {
        const char* name;
        std::string open;      // keys from the main menu
        int markRow, markCol;  // where `mark` shows once the screen is up (row 0: anywhere)
        const char* mark;
        std::string back;  // keys back to the main menu
    };
    const std::vector<Case> cases = {
        {"main menu", down, 11, 64, "ADD RECORD", keys::kUp},
        {"help", std::string(keys::kUp) + keys::kUp + enter, 22, 17, "PRESS ANY KEY TO EXIT HELP",
         keys::kEsc},
        {"add form", down + enter + "Zed", 6, 20, "Zed", std::string(keys::kCtrlF10) + "n"},
        {"next record box", down + enter + "Kim" + keys::kCtrlF10, 0, 0, "NEXT RECORD ?", "n"},
        {"browse list", down + down + enter, 8, 33, "Jones", keys::kEsc},
        {"record view", down + down + enter + enter, 6, 50, "[ 1 / 4 ]",
         std::string(keys::kEsc) + keys::kEsc},
        {"record edit", down + down + enter + enter + "e", 1, 1, " 1 ", keys::kCtrlF10},
        {"find, no match", enter + "zzz" + enter, 24, 25, "MATCH NOT FOUND. Press any key.", "x"},
        {"quit box", std::string(keys::kEnd) + enter, 0, 0, "OK to Exit?",
         std::string(keys::kRight) + enter},
    };
    Side full(25);
    Side shortOne(24);
    PtyTerminal& at25 = *full.term;
    PtyTerminal& at24 = *shortOne.term;
    ASSERT_TRUE(WaitForMainMenu(at25)) << at25.Dump();
    ASSERT_TRUE(WaitForMainMenu(at24)) << at24.Dump();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (PtyTerminal* t : {&at25, &at24}) {
            t->Send(k.open);
            ASSERT_TRUE(WaitForMark(*t, k.markRow, k.markCol, k.mark)) << t->Dump();
            t->Settle(std::chrono::milliseconds(150));
        }
        EXPECT_EQ(Difference(TakePicture(at25, 24), TakePicture(at24, 24)), "");
        // What 80x24 leaves out.
        for (int col = 1; col <= 80; ++col) {
            const std::string cell = at25.Text(25, col, 1);
            EXPECT_TRUE(cell == "▒" || cell == "═" || cell == "╚" || cell == "╝")
                << "column " << col << ": " << at25.Row(25);
        }
        for (PtyTerminal* t : {&at25, &at24}) {
            t->Send(k.back);
            ASSERT_TRUE(WaitForMainMenu(*t)) << t->Dump();
        }
    }
    // Both stored the same two new cards.
    EXPECT_EQ(shortOne.dir.Read("zapis.dat"), full.dir.Read("zapis.dat"));
    EXPECT_EQ(shortOne.dir.Read("data.idx"), " 4 \r\n");
}

// In the middle of a form: one row fewer brings the size message, and a key
// typed there waits; back at 80x24 the form is as it was, and the key acts.
// Growing to 80x25 adds row 25 below the same rows, and shrinking back takes
// it away again.
TEST_F(TwentyFourRowsE2E, ResizedFrom80x24To80x23AndBack) {
    Start(24, 80);
    WaitForMenu();
    term->Send(std::string(keys::kDown) + keys::kEnter + "Ann");
    Expect(6, 20, "Ann");
    term->Settle(std::chrono::milliseconds(150));
    const Picture form = TakePicture(*term, 24);
    ASSERT_TRUE(form.cursorVisible);
    ASSERT_EQ(form.cursorRow, 6);
    ASSERT_EQ(form.cursorCol, 23);

    term->Resize(23, 80);
    Expect(1, 1, "TABULON needs 80x24, this one is 80x23 - enlarge it, or Ctrl+C to leave");
    EXPECT_EQ(term->Row(2), std::string(80, ' '));
    EXPECT_FALSE(term->cursorVisible());
    term->Resize(24, 80);
    ASSERT_TRUE(term->WaitFor([&] { return Difference(form, TakePicture(*term, 24)).empty(); }))
        << Difference(form, TakePicture(*term, 24)) << "\n"
        << Screen();

    term->Resize(25, 80);
    Expect(25, 1, "▒▒▒");
    term->Settle(std::chrono::milliseconds(150));
    EXPECT_EQ(Difference(form, TakePicture(*term, 24)), "");
    term->Resize(24, 80);
    term->Settle(std::chrono::milliseconds(150));
    EXPECT_EQ(Difference(form, TakePicture(*term, 24)), "");

    term->Resize(23, 80);
    Expect(1, 1, "TABULON needs 80x24");
    term->Send("a");
    term->Resize(24, 80);
    Expect(6, 20, "Anna ");
    EXPECT_EQ(term->cursorRow(), 6);
    EXPECT_EQ(term->cursorCol(), 24);
    term->Send(std::string(keys::kCtrlF10) + "n");
    WaitForMenu();
    EXPECT_EQ(dir.Read("zapis.dat"), Card({"Anna"}));
}

}  // namespace
}  // namespace tabulon::test
