// The real binary in a pseudo-terminal: SORT, FIND with one match and PRINT
// to a file, and the bytes they leave in the card directory.

#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Returns void because ASSERT macros need it; a failure leaves this helper, not the calling test.
void Choose(PtyTerminal& t, int steps) {
    ASSERT_TRUE(ChooseMenuItem(t, steps)) << t.Dump();
}

void WaitForMenu(PtyTerminal& t) {
    ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
}

// A card as PRINT sends it: a blank line, then title and value lines.
std::string Printed(int n, const std::string& card, const std::string& titles) {
    // For a one-digit number this prefix is five columns wide, the same as the indent of the later
    // fields, so the titles line up.
    std::string out = "\r\n " + std::to_string(n) + "   ";
    for (int k = 1; k <= kFieldCount; ++k) {
        if (k > 1) out += "     ";
        // Titles lie end to end without separators: field 1 starts at 0, field 2 at kTitleWidth.
        out += titles.substr(static_cast<std::size_t>((k - 1) * kTitleWidth), kTitleWidth) + "  " +
               FieldOf(card, 1, k) + "\r\n";
    }
    return out;
}

TEST(FindSortPrintE2E, SortThenFindThenPrint) {
    TempDir dir;
    const std::string clark = Card({"Carol", "Clark", "Leeds"});
    const std::string adams = Card({"Ann", "Adams", "York"});
    const std::string baker =
        Card({"Bob", "Baker", "Bath", "", "", "", "", "", "", "", "", "", "bakes bread"});
    const std::string titles = Titles({"First name", "Surname", "Town"});
    // Stored as Clark, Adams, Baker, so sorting has to move every card.
    dir.Write("zapis.dat", clark + adams + baker);
    dir.Write("setdata.dat", titles);
    dir.Write("data.idx", " 3 \r\n");

    PtyTerminal::Options options;
    options.dir = dir.path();
    options.env = {"TABULON_PRINTER=" + dir.File("printed.out")};
    PtyTerminal t(options);
    WaitForMenu(t);

    Choose(t, 3);  // SORT
    // The menu's return shows that SORT has finished, so the files can be read now.
    WaitForMenu(t);
    EXPECT_EQ(dir.Read("zapis.dat"), adams + baker + clark);
    EXPECT_FALSE(dir.Exists("temp.dat"));

    // Enter alone suffices, as the selection is back on the first item.
    t.Send(keys::kEnter);  // FIND RECORD
    ASSERT_TRUE(t.WaitForText(3, 15, "Enter search string:")) << t.Dump();
    // Capitals find "Baker", so the search has to ignore case.
    t.Send("BAKER\r");
    ASSERT_TRUE(t.WaitForText(22, 29, "Find next match (Y/N)?")) << t.Dump();
    // Baker was stored third; position 2 shows that FIND reads the sorted file.
    EXPECT_EQ(t.Text(6, 60, 9), "[ 2 / 3 ]");
    EXPECT_EQ(t.Text(8, 9, 19), "Surname       Baker");
    // Each field has its own row: field 2 is on row 8, so field 13 is on row 19. Values start 14
    // columns after the titles, at column 23.
    EXPECT_EQ(t.Text(19, 23, 11), "bakes bread");
    t.Send("n");
    WaitForMenu(t);

    Choose(t, 4);  // PRINT
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("Is the printer ready ?"); })) << t.Dump();
    t.Send(keys::kEnter);
    WaitForMenu(t);
    // Cards are numbered by their sorted position, and empty fields are printed too.
    EXPECT_EQ(dir.Read("printed.out"),
              Printed(1, adams, titles) + Printed(2, baker, titles) + Printed(3, clark, titles));

    t.Send(std::string(keys::kEnd) + keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("OK to Exit?"); })) << t.Dump();
    t.Send(keys::kEnter);
    EXPECT_EQ(t.WaitForExit(), 0);
    // None of the three commands may change the counter or the titles.
    EXPECT_EQ(dir.Read("data.idx"), " 3 \r\n");
    EXPECT_EQ(dir.Read("setdata.dat"), titles);
}

}  // namespace
}  // namespace tabulon::test
