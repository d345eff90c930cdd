// Without colours: every two pens that a screen sets side by side, apart by
// colour, stay apart in what a terminal without colours draws them with.
// The screens are the program's own, reached through the main menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>

#include "support/card_files.hpp"
#include "support/scenario.hpp"
#include "terminal/colour_mode.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Rows and columns count from 1, as on the screen, so the default of 0, 0 is no cell. A negative n
// in right() steps to the left, which the tests use for the cell just outside a box.
struct Place {
    int row = 0;
    int col = 0;
    Place right(int n) const { return {row, col + n}; }
};

// Two cells that must look different.
struct Apart {
    const char* what;
    Place a, b;
};

// Takes the cell's colours and blinking through MonoPenFor, so that two cells are compared by what
// a terminal without colours would draw.
MonoPen MonoAt(const Screen& sc, Place p) {
    const Cell& c = sc.at(p.row, p.col);
    return MonoPenFor(Pen{c.fg(), c.bg(), c.blink()});
}

// Gives the colours by number beside the mono attributes, so that a failure shows which two colour
// pairs fell together.
std::string Describe(const Screen& sc, Place p) {
    const Cell& c = sc.at(p.row, p.col);
    const MonoPen m = MonoAt(sc, p);
    return "(" + std::to_string(p.row) + "," + std::to_string(p.col) + ") " +
           std::to_string(c.fg()) + " on " + std::to_string(c.bg()) + (m.bold ? " bold" : "") +
           (m.reverse ? " reverse" : "");
}

// Checks each pair twice: first that the cells differ in colour, then that they still differ
// without it. The first check tells a layout that has moved from a real loss of contrast. Being an
// ASSERT in a helper, it skips the pairs left for this screen, but the calling test goes on.
void ExpectApart(const Screen& sc, const std::string& screen, std::initializer_list<Apart> pairs) {
    for (const Apart& p : pairs) {
        // The cells are the ones meant: apart by colour on a colour screen.
        ASSERT_NE(sc.at(p.a.row, p.a.col).attr, sc.at(p.b.row, p.b.col).attr)
            << screen << ", " << p.what << ": " << Describe(sc, p.a);
        EXPECT_NE(MonoAt(sc, p.a), MonoAt(sc, p.b))
            << screen << ", " << p.what << ": " << Describe(sc, p.a) << " and "
            << Describe(sc, p.b);
    }
}

// Where a text begins on the screen.
Place Find(const Screen& sc, std::string_view text) {
    // The bound keeps the whole text within the row: for the six characters of "[ OK ]" the last
    // column tried is 75. The topmost, then leftmost, place wins.
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col + static_cast<int>(text.size()) - 1 <= kColumns; ++col)
            if (sc.Text(row, col, static_cast<int>(text.size())) == text) return {row, col};
    // The failure is recorded without stopping the test, so a real cell is returned for the caller
    // to go on with.
    ADD_FAILURE() << "no \"" << text << "\" on the screen";
    return {1, 1};
}

// The last picture that shows `text`.
const Screen& Showing(const Scenario& s, std::string_view text) {
    // Searched from the newest frame back. The result refers into the scenario's own frames, so it
    // lasts no longer than the scenario.
    const auto& frames = s.backend.frames();
    auto it = std::find_if(frames.rbegin(), frames.rend(), [&](const Screen& sc) {
        for (int row = 1; row <= kRows; ++row)
            if (sc.RowText(row).find(text) != std::string::npos) return true;
        return false;
    });
    if (it == frames.rend()) {
        // The final screen stands in, so that the reference returned is still a valid one.
        ADD_FAILURE() << "no picture shows \"" << text << "\"";
        return s.screen();
    }
    return *it;
}

// The top left corner of the box that `inside` is in.
Place Corner(const Screen& sc, Place inside) {
    while (inside.col > 1 && sc.at(inside.row, inside.col).ch != 0xBA) --inside.col;  // ║
    while (inside.row > 1 && sc.at(inside.row, inside.col).ch != 0xC9) --inside.row;  // ╔
    // The walk went left to the box's side, then up that side to its corner. Where either is not
    // found it stops at column 1 or row 1.
    return inside;
}

// Each call of After starts a new scenario, so every key script begins at the main menu over the
// same two cards, whatever ran before it in the test.
class MonoPens : public ::testing::Test {
  protected:
    // The screen once the program has run on `keys` from its start, with two
    // cards, their counter and two titles.
    const Screen& After(std::string_view keys) {
        Scenario& s = runs_.emplace_back();
        s.dir.Write("zapis.dat", Card({"Anna", "Smith"}) + Card({"Bob", "Jones"}));
        s.dir.Write("data.idx", " 2 \r\n");
        s.dir.Write("setdata.dat", Titles({"First", "Last"}));
        s.Type(keys);
        // An EXPECT, so that a run that ends otherwise is reported with its keys and the screen is
        // still returned.
        EXPECT_EQ(s.Run(), std::nullopt) << keys;
        return s.screen();
    }
    // For frames earlier than the final screen. After must have been called first, as back() needs
    // a scenario in the list.
    const Scenario& last() const { return runs_.back(); }

  private:
    // A list, because After hands out references into its scenarios while later calls add more: a
    // list never moves its elements, where a growing vector would.
    std::list<Scenario> runs_;
};

TEST_F(MonoPens, MainScreen) {
    // No keys: the menu as it first comes up, with the highlight on its first item in row 10.
    const Screen& sc = After("");
    ExpectApart(sc, "main screen",
                {
                    {"the menu's highlight and the next item", {10, 61}, {11, 61}},
                    {"the menu and the shading", {11, 60}, {11, 59}},
                    {"the name plate and the name on it", {7, 19}, {7, 25}},
                    {"the name plate and the shading", {6, 18}, {6, 17}},
                    {"the product box and the shading", {12, 8}, {12, 7}},
                });
}

TEST_F(MonoPens, QuitBoxAndHelp) {
    const Screen& quit = After("<end><enter>");
    const Place ok = Find(quit, "[ OK ]");
    const Place cancel = Find(quit, "[ Cancel ]");
    // The box is located from its button, so its position need not be written here. The cell to
    // the left of the corner is then outside the box.
    const Place corner = Corner(quit, ok);
    ExpectApart(quit, "OK to Exit?",
                {
                    {"the focused button and the other", ok, cancel},
                    {"the focused button and the box", ok, ok.right(-1)},
                    {"the box and the shading", corner, corner.right(-1)},
                });
    // The highlight wraps at the top: one up from the first item reaches the last, and the second
    // up reaches HELP.
    const Screen& help = After("<up><up><enter>");
    ExpectApart(help, "HELP", {{"the help box and the shading", {4, 6}, {4, 5}}});
}

TEST_F(MonoPens, FormAndItsQuestion) {
    const Screen& form = After("<down><enter>");
    ExpectApart(form, "ADD RECORD",
                {
                    {"a field and its title", {6, 20}, {6, 6}},
                    {"a field and the form beside it", {6, 20}, {6, 19}},
                    {"the form and the shading below it", {24, 1}, {25, 1}},
                });
    const Screen& next = After("<down><enter><c-f10>");
    const Place yes = Find(next, "[ Yes ]");
    const Place no = Find(next, "[ No ]");
    // In "[ Yes ]" the letter Y is two cells from the bracket and the e three, hence right(2) and
    // right(3); the same holds for the N and o of "[ No ]".
    ExpectApart(
        next, "NEXT RECORD ?",
        {
            {"the focused button and the other", yes, no},
            {"the focused button's access letter and its label", yes.right(2), yes.right(3)},
            {"the other's access letter and its label", no.right(2), no.right(3)},
        });
}

TEST_F(MonoPens, BrowseListAndRecordView) {
    const Screen& list = After("<down><down><enter>");
    ExpectApart(list, "BROWSE/EDIT",
                {
                    {"the highlighted name and the next", {7, 33}, {8, 33}},
                    {"the highlighted name and the list's side", {7, 33}, {7, 32}},
                });
    // The second enter opens the highlighted card of the list that the first one brought up.
    const Screen& view = After("<down><down><enter><enter>");
    ExpectApart(view, "record view",
                {
                    {"a value and its title", {7, 23}, {7, 9}},
                    {"the card and the shading", {7, 6}, {7, 5}},
                    {"the key help and the shading", {23, 10}, {23, 9}},
                });
}

TEST_F(MonoPens, FindSortAndPrintBoxes) {
    const Screen& search = After("<enter>");
    ExpectApart(search, "FIND", {{"the search box and the shading", {3, 5}, {3, 4}}});
    // Typed in small letters, though the card holds "Jones": the match does not depend on case.
    const Screen& found = After("<enter>jones<enter>");
    const Place question = Find(found, "Find next match");
    ExpectApart(found, "FIND's match",
                {
                    {"a value and its title", {8, 23}, {8, 9}},
                    {"the question and the shading", question, question.right(-1)},
                });

    // The box belongs to the work in progress, so it is looked for among all the frames of the run
    // and not on the screen After returns.
    After("<down><down><down><enter>");
    const Screen& box = Showing(last(), "Sorting...");
    ExpectApart(box, "SORT",
                {
                    {"the box and the shading", {18, 18}, {18, 17}},
                    {"the box and the product box", {16, 39}, {16, 40}},
                });

    After("<down><down><down><down><enter><enter>");
    const Screen& printing = Showing(last(), "PRINTING");
    ExpectApart(printing, "PRINT", {{"the PRINTING box and the cleared screen", {6, 15}, {6, 14}}});
}

// The ProblemBox on the main screen: a directory where the record file
// should be stops SORT before its box.
TEST_F(MonoPens, ProblemBox) {
    // Set up by hand, since After would write an ordinary file under this name. The run is still
    // expected to end normally, with the trouble told on the screen alone.
    Scenario p;
    std::filesystem::create_directory(p.dir.File("zapis.dat"));
    p.Type("<down><down><down><enter>");
    EXPECT_EQ(p.Run(), std::nullopt);
    ExpectApart(p.screen(), "ProblemBox",
                {
                    {"the message and the frame", {19, 19}, {19, 16}},
                    {"the frame and the shading", {18, 15}, {18, 14}},
                    {"the frame and the menu", {18, 66}, {18, 67}},
                });
}

}  // namespace
}  // namespace tabulon::test
