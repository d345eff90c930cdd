// BROWSE/EDIT: the list of numbers and names, its keys and paging, and the
// record view with its END OF FILE box.

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "base/signed_number.hpp"
#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// For tests that use Run, which starts at the main menu. Those that call
// RunOperation(BrowseRecords) are in the list already and leave these keys out.
constexpr const char* kBrowse = "<down><down><enter>";  // from the main menu

std::string Repeat(std::string_view keys, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += keys;
    return out;
}

// The line (1..13) whose name band shows the highlight, 0 when none does.
int HighlightedLine(const Screen& sc) {
    int found = 0;
    for (int k = 1; k <= 13; ++k) {
        const Cell& c = sc.at(6 + k, 33);
        // Red on light grey marks the highlight. The loop goes on after a match so that a second
        // highlighted line fails the test.
        if (c.fg() == 4 && c.bg() == 7) {
            EXPECT_EQ(found, 0) << "two lines highlighted";
            found = k;
        }
    }
    return found;
}

// The record number shown on line 1.
int FirstNumber(const Screen& sc) {
    // stoi skips the leading blank, so " 14 " gives 14. It throws when these columns hold no
    // number, so calling this on a picture without the list fails the test.
    return std::stoi(sc.Text(7, 25, 7));
}

// The picture shown `back` key waits before the last one: every wait shows one.
const Screen& Frame(const Scenario& s, int back) {
    const auto& frames = s.backend.frames();
    // back = 0 is the last picture and 1 the one before it. at() throws if the script produced
    // fewer pictures than that.
    return frames.at(frames.size() - 1 - static_cast<std::size_t>(back));
}

// The list has its own Esc help on the same row, but from column 26, so text at column 10 tells
// the two screens apart.
bool ShowsRecordView(const Screen& sc) {
    return sc.Text(23, 10, 10) == "<ESC> BACK";
}

TEST(BrowseList, Layout) {
    // No cards, fewer than fill the page, and more than fill it: the thirteen numbers are shown in
    // all three.
    for (int records : {0, 5, 40}) {
        Scenario s;
        s.dir.Write("zapis.dat", Cards(records));
        s.Type(kBrowse);
        s.Run();
        const Screen& sc = s.screen();
        for (int k = 1; k <= 13; ++k) {
            const int row = 6 + k;
            // The number begins with a blank in column 25, so the colours are checked at its first
            // digit, in column 26.
            const std::string number = SignedNumber(k);
            EXPECT_EQ(sc.Text(row, 25, static_cast<int>(number.size())), number) << row;
            EXPECT_EQ(sc.at(row, 26).fg(), 1) << row;
            EXPECT_EQ(sc.at(row, 26).bg(), 3) << row;
            const std::string name =
                k <= records ? Padded("NAME " + std::to_string(k), 25) : std::string(25, '\0');
            EXPECT_EQ(sc.Text(row, 33, 25), name) << records << " records, line " << k;
            if (k > 1) {
                EXPECT_EQ(sc.at(row, 57).fg(), 0) << row;
                EXPECT_EQ(sc.at(row, 57).bg(), 6) << row;
            }
        }
        EXPECT_EQ(HighlightedLine(sc), 1) << records;
        // Column 57 is the last of the name band, so the highlight covers the full width.
        EXPECT_EQ(sc.at(7, 57).fg(), 4);
    }
}

TEST(BrowseList, FrameBoxAndKeyHelp) {
    Scenario s;
    s.Type(kBrowse);
    s.Run();
    const Screen& sc = s.screen();
    EXPECT_EQ(Plain(sc.RowText(1)), "+" + std::string(78, '=') + "+");
    EXPECT_EQ(Plain(sc.RowText(25)), "+" + std::string(78, '=') + "+");
    for (int row = 2; row <= 24; ++row) {
        EXPECT_EQ(Plain(sc.Text(row, 1, 1)), "|") << row;
        EXPECT_EQ(Plain(sc.Text(row, 80, 1)), "|") << row;
    }
    EXPECT_EQ(sc.at(25, 40).fg(), 4);
    EXPECT_EQ(sc.at(25, 40).bg(), 3);
    EXPECT_EQ(sc.at(12, 1).fg(), 4);
    // The name box takes columns 32 to 58 and rows 6 to 20, which leaves 25 columns and 13 rows
    // inside for the names.
    EXPECT_EQ(Plain(sc.Text(6, 32, 27)), "+" + std::string(25, '-') + "+");
    EXPECT_EQ(Plain(sc.Text(20, 32, 27)), "+" + std::string(25, '-') + "+");
    for (int row = 7; row <= 19; ++row) {
        EXPECT_EQ(Plain(sc.Text(row, 32, 1)), "!") << row;
        EXPECT_EQ(Plain(sc.Text(row, 58, 1)), "!") << row;
    }
    EXPECT_EQ(sc.at(6, 40).fg(), 0);
    EXPECT_EQ(sc.at(6, 40).bg(), 3);
    EXPECT_EQ(sc.Text(22, 26, 14), "<ENTER> ACCEPT");
    EXPECT_EQ(sc.Text(23, 26, 22), "<ESC> BACK TO THE MENU");
    EXPECT_EQ(sc.at(23, 26).fg(), 0);
    EXPECT_EQ(sc.at(23, 26).bg(), 3);
    // The rest of the cleared area is cyan.
    EXPECT_EQ(sc.Text(3, 2, 78), std::string(78, ' '));
    EXPECT_EQ(sc.at(3, 2).bg(), 3);
    EXPECT_EQ(sc.at(21, 79).bg(), 3);
    EXPECT_EQ(s.sounds(), "");
}

TEST(BrowseList, Keys) {
    struct Case {
        std::string keys;
        int first;  // number on line 1
        int line;   // highlighted line
        const char* sounds;
    };
    const std::string down13 = Repeat("<down>", 13);
    const Case cases[] = {
        {"", 1, 1, ""},
        {"<up>", 1, 1, "B"},
        {"<up><up><down>", 1, 2, "BB"},
        {"<pgup>", 1, 1, ""},
        {"<down><down>", 1, 3, ""},
        {down13, 2, 13, ""},
        {down13 + "<up>", 2, 12, ""},
        {"<pgdn><pgdn>", 27, 1, ""},
        {"<down><pgdn><pgdn>", 27, 2, ""},
        {"<pgdn><up>", 13, 1, ""},
        {"<pgdn><pgup><pgup>", 1, 1, ""},
        {down13 + Repeat("<down>", 4) + "<pgup>", 1, 13, ""},  // from page position 5
        {"x<left><right><home><end><f1><tab><bs> ", 1, 1, ""},
    };
    for (const Case& c : cases) {
        Scenario s;
        // Five cards do not limit the paging: the cases reach number 27 all the same.
        s.dir.Write("zapis.dat", Cards(5));
        s.Type(kBrowse).Type(c.keys);
        s.Run();
        EXPECT_EQ(FirstNumber(s.screen()), c.first) << c.keys;
        EXPECT_EQ(HighlightedLine(s.screen()), c.line) << c.keys;
        EXPECT_EQ(s.sounds(), c.sounds) << c.keys;
        EXPECT_EQ(s.session.browsePage, c.first - 1) << c.keys;
    }
}

TEST(BrowseList, NamesFollowThePage) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(40));
    s.Type(kBrowse).Type("<down><pgdn><pgdn>");
    s.Run();
    for (int k = 1; k <= 13; ++k)
        EXPECT_EQ(s.Row(6 + k, 33, 25), Padded("NAME " + std::to_string(26 + k), 25)) << k;
    EXPECT_EQ(s.Row(8, 25, 4), " 28 ");
}

TEST(BrowseList, PagePositionOutlivesTheOperation) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(40));
    // Page on and move the highlight, leave, open HELP, come back, view line 1.
    s.Type(kBrowse).Type("<pgdn><down><down><esc>").Type("<up><up><enter>x").Type(kBrowse);
    s.Type("<enter>");
    s.Run();
    EXPECT_EQ(FirstNumber(Frame(s, 1)), 14);
    EXPECT_EQ(HighlightedLine(Frame(s, 1)), 1);
    EXPECT_TRUE(ShowsRecordView(s.screen()));
    EXPECT_EQ(s.Row(6, 50, 10), "[ 14 / 40 ");
}

TEST(BrowseList, RecordNumbersStopAt32767) {
    struct Case {
        int page;
        std::string keys;
        int pageAfter;
        int line;
        const char* sounds;
    };
    const std::string down12 = Repeat("<down>", 12);
    const Case cases[] = {
        {32754, "<pgdn>", 32754, 1, "B"},
        {32754, down12 + "<down>", 32754, 13, "B"},
        {32753, down12 + "<down><down>", 32754, 13, "B"},
        {32750, "<pgdn>", 32754, 1, ""},
        {32754, "<pgup>", 32741, 1, ""},
    };
    for (const Case& c : cases) {
        Scenario s;
        // Sets the position directly, since paging there from the top would take thousands of
        // keys.
        s.session.browsePage = static_cast<std::int16_t>(c.page);
        s.Type(c.keys);
        // False, as these scripts run out with the list still open.
        EXPECT_FALSE(s.RunOperation(BrowseRecords));
        EXPECT_EQ(s.session.browsePage, c.pageAfter) << c.page << " " << c.keys;
        EXPECT_EQ(HighlightedLine(s.screen()), c.line) << c.page << " " << c.keys;
        EXPECT_EQ(s.sounds(), c.sounds) << c.page << " " << c.keys;
    }
    Scenario s;
    s.session.browsePage = 32754;
    s.Type(Repeat("<down>", 12) + "<enter>");
    s.RunOperation(BrowseRecords);
    EXPECT_EQ(Frame(s, 1).Text(19, 25, 7), " 32767 ");
    // No record file was written, so the total is 0, but the highest number can still be viewed.
    EXPECT_EQ(s.Row(6, 50, 13), "[ 32767 / 0 ]");
}

TEST(RecordView, Layout) {
    Scenario s;
    std::string cards = Cards(12);
    // Replaces the seventh card, which starts after six whole ones, with values in fields 1, 2, 10
    // and 13. The other fields are left empty or unset.
    s.dir.Write("zapis.dat", cards.replace(6 * kRecordSize, kRecordSize,
                                           Card({"Anna", "Smith", "", "", "", "", "", "", "", "abc",
                                                 "", "", std::string(50, 'n')})));
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type(kBrowse).Type(Repeat("<down>", 6) + "<enter>");
    s.Run();
    const Screen& sc = s.screen();
    ASSERT_TRUE(ShowsRecordView(sc));
    // The counter sits in the top edge of the frame: 1 + 43 cells from column 6 put its bracket at
    // column 50, where the other tests look for it.
    EXPECT_EQ(Plain(sc.Text(6, 6, 70)),
              "+" + std::string(43, '=') + "[ 7 / 12 ]" + std::string(15, '=') + "+");
    // Field n is on row 6 + n, with its title from column 9 and its value from column 23. After
    // "Anna" come 21 blanks of the 25-wide field and 27 more up to the frame.
    EXPECT_EQ(Plain(sc.Text(7, 6, 70)), "|  TITLE 1       Anna" + std::string(21 + 27, ' ') + "|");
    EXPECT_EQ(Plain(sc.Text(16, 6, 70)), "|  TITLE 10      abc" + std::string(49, ' ') + "|");
    // The longest value here, 50 characters, ends two cells before the frame.
    EXPECT_EQ(Plain(sc.Text(19, 6, 70)), "|  TITLE 13      " + std::string(50, 'n') + "  |");
    EXPECT_EQ(Plain(sc.Text(20, 6, 70)), "+" + std::string(68, '=') + "+");
    EXPECT_EQ(sc.Text(8, 23, 25), Padded("Smith", 25));
    // Frame, titles and counter black, values and key help red, all on light grey.
    for (auto [row, col, fg] : {std::tuple{6, 6, 0},
                                {6, 52, 0},
                                {7, 9, 0},
                                {19, 75, 0},
                                {7, 23, 4},
                                {19, 72, 4},
                                {23, 10, 4},
                                {23, 64, 4}}) {
        EXPECT_EQ(sc.at(row, col).fg(), fg) << row << "," << col;
        EXPECT_EQ(sc.at(row, col).bg(), 7) << row << "," << col;
    }
    EXPECT_EQ(sc.Text(23, 64, 8), "<E> EDIT");
    // "<D> DELETE" centred between the two, with 17 cells of shading on each side.
    EXPECT_EQ(sc.Text(23, 37, 10), "<D> DELETE");
    // The cells just outside the text must be shading, so that the help is exactly ten cells wide.
    EXPECT_EQ(sc.at(23, 36).ch, 177);
    EXPECT_EQ(sc.at(23, 47).ch, 177);
    for (int col : {37, 46}) {
        EXPECT_EQ(sc.at(23, col).fg(), 4) << col;
        EXPECT_EQ(sc.at(23, col).bg(), 7) << col;
    }
    // Around the frame, the shaded background.
    for (auto [row, col] : {std::pair{1, 1},
                            {5, 40},
                            {21, 6},
                            {25, 80},
                            {10, 5},
                            {10, 76},
                            {23, 20},
                            {22, 10},
                            {23, 50}}) {
        EXPECT_EQ(sc.at(row, col).ch, 177) << row << "," << col;
        EXPECT_EQ(sc.at(row, col).fg(), 2) << row << "," << col;
        EXPECT_EQ(sc.at(row, col).bg(), 1) << row << "," << col;
    }
    EXPECT_FALSE(sc.cursor().visible);
}

TEST(RecordView, OnlyEscEAndDAct) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(40));
    s.Type(kBrowse).Type("<pgdn><down><down><enter>");
    // Every key before Esc must leave the view as it is; Enter and the arrows, which act in the
    // list, do nothing here.
    s.Type("<enter><down><up><pgdn>x<f1><esc>");
    s.Run();
    // The picture before the last was drawn after all the ignored keys, so it shows that none of
    // them changed the card.
    ASSERT_TRUE(ShowsRecordView(Frame(s, 1)));
    EXPECT_EQ(Frame(s, 1).Text(6, 50, 10), "[ 16 / 40 ");
    EXPECT_EQ(Frame(s, 1).Text(8, 23, 25), Padded("NAME 16", 25));
    // Esc: the same page, the highlight back on line 1.
    EXPECT_EQ(FirstNumber(s.screen()), 14);
    EXPECT_EQ(HighlightedLine(s.screen()), 1);
    EXPECT_EQ(s.sounds(), "");
}

TEST(RecordView, PastTheEndGivesEndOfFile) {
    // file is the whole content of the record file, and field1 is what the view shows in the first
    // field.
    struct Case {
        const char* what;
        std::string file;
        std::string keys;  // to the line to view
        std::string counter;
        std::string field1;
    };
    // The total counts whole cards only, so the partial one is number 6 of 5. Its seven bytes are
    // shown and the rest of the field is NUL.
    const Case cases[] = {
        {"no records", "", "", "[ 1 / 0 ]", std::string(25, '\0')},
        {"beyond five records", Cards(5), Repeat("<down>", 7), "[ 8 / 5 ]", std::string(25, '\0')},
        {"a partial last record", Cards(5) + "PARTIAL", Repeat("<down>", 5), "[ 6 / 5 ]",
         "PARTIAL" + std::string(18, '\0')},
    };
    // Each case is tried with both E and D, in capitals and small letters, as the two keys must
    // end in the same box.
    for (const auto& [c, key] : {std::pair{cases[0], "E"},
                                 {cases[1], "E"},
                                 {cases[2], "E"},
                                 {cases[0], "d"},
                                 {cases[1], "D"},
                                 {cases[2], "d"}}) {
        Scenario s;
        s.dir.Write("zapis.dat", c.file);
        // The box takes any key whole.
        s.Type(kBrowse).Type(c.keys).Type("<enter>").Type(key).Type("<down>");
        s.Run();
        // Counted back from the end: the list, the box, and before them the view in which E or D
        // was pressed.
        const Screen& view = Frame(s, 2);
        ASSERT_TRUE(ShowsRecordView(view)) << c.what;
        EXPECT_EQ(view.Text(6, 50, static_cast<int>(c.counter.size())), c.counter) << c.what;
        EXPECT_EQ(view.Text(7, 23, 25), c.field1) << c.what;

        const Screen& box = Frame(s, 1);
        EXPECT_EQ(Plain(box.Text(2, 25, 32)), "+" + std::string(30, '-') + "+") << c.what;
        EXPECT_EQ(Plain(box.Text(3, 25, 32)), "!          END OF FILE         !") << c.what;
        EXPECT_EQ(Plain(box.Text(4, 25, 32)), "+" + std::string(30, '-') + "+") << c.what;
        EXPECT_EQ(box.at(3, 36).fg(), 4);
        EXPECT_EQ(box.at(3, 36).bg(), 7);
        EXPECT_EQ(box.at(2, 25).bg(), 7);
        // Exactly one sound, the box's own; the key that closes it adds none.
        EXPECT_EQ(s.sounds(), "A") << c.what;

        EXPECT_FALSE(ShowsRecordView(s.screen())) << c.what;
        EXPECT_EQ(FirstNumber(s.screen()), 1) << c.what;
        EXPECT_EQ(HighlightedLine(s.screen()), 1) << c.what;
        EXPECT_EQ(s.dir.Read("zapis.dat"), c.file) << c.what;
        // Neither key may create a counter file when there is no card to act on.
        EXPECT_FALSE(s.dir.Exists("data.idx")) << c.what;
    }
}

// Whether a frame shows the question D asks.
bool AsksToDelete(const Screen& sc) {
    for (int row = 1; row <= 25; ++row)
        if (sc.RowText(row).find("Delete this card ?") != std::string::npos) return true;
    return false;
}

// Works on a copy, and n counts from 1: without card 2 of 5, the names 1, 3, 4 and 5 are left.
std::string Without(const std::string& cards, int n) {
    return std::string(cards).erase(static_cast<std::size_t>(n - 1) * kRecordSize, kRecordSize);
}

// Yes removes the card: those after it move up one number, the counter
// follows, and the list comes back at the page it was on, highlight on line 1.
TEST(RecordView, DeleteYesRemovesTheCard) {
    struct Case {
        const char* what;
        int cards;
        std::string keys;  // in the list, to the card
        int removed;
        std::string yes;
    };
    // Besides the y key, Yes can be given with Alt-Y or by moving left to it and pressing Enter.
    // The last case goes to the page that starts at 27 and two lines down, which is card 29.
    const Case cases[] = {
        {"a card in the middle", 5, "<down>", 2, "y"},
        {"the last card", 5, Repeat("<down>", 4), 5, "Y"},
        {"the only card", 1, "", 1, "<left><enter>"},
        {"a card of the third page", 40, "<pgdn><pgdn><down><down>", 29, "<a-y>"},
    };
    for (const Case& c : cases) {
        Scenario s;
        s.dir.Write("zapis.dat", Cards(c.cards));
        s.dir.Write("data.idx", SignedNumber(c.cards) + "\r\n");
        s.dir.Write("setdata.dat", NumberedTitles());
        s.Type(kBrowse).Type(c.keys).Type("<enter>d").Type(c.yes);
        s.Run();
        EXPECT_TRUE(AsksToDelete(Frame(s, 1))) << c.what;
        EXPECT_EQ(s.dir.Read("zapis.dat"), Without(Cards(c.cards), c.removed)) << c.what;
        EXPECT_EQ(s.dir.Read("data.idx"), SignedNumber(c.cards - 1) + "\r\n") << c.what;
        EXPECT_EQ(s.dir.Read("setdata.dat"), NumberedTitles()) << c.what;
        // No file of this name may be left beside the record file after the delete.
        EXPECT_FALSE(s.dir.Exists("zapis.dat.new")) << c.what;

        const Screen& list = s.screen();
        ASSERT_FALSE(ShowsRecordView(list)) << c.what;
        const int page = (c.removed - 1) / 13 * 13;
        EXPECT_EQ(s.session.browsePage, page) << c.what;
        EXPECT_EQ(FirstNumber(list), page + 1) << c.what;
        EXPECT_EQ(HighlightedLine(list), 1) << c.what;
        // The card that followed now has the number of the one removed.
        const int line = c.removed - page;
        const std::string next = c.removed < c.cards
                                     ? Padded("NAME " + std::to_string(c.removed + 1), 25)
                                     : std::string(25, '\0');
        EXPECT_EQ(list.Text(6 + line, 33, 25), next) << c.what;
        EXPECT_EQ(s.sounds(), "") << c.what;
    }
}

// No (chosen first, so Enter says it) goes back to the same card and
// changes nothing; the card can then be deleted or left as before.
TEST(RecordView, DeleteNoReturnsToTheCard) {
    // Esc alone does not answer. The picture before the last, taken after Esc, must still show the
    // question, and it is the Enter that says No.
    for (const char* no : {"<enter>", "n", "<a-n>", "<esc><enter>"}) {
        Scenario s;
        s.dir.Write("zapis.dat", Cards(3));
        s.dir.Write("data.idx", " 3 \r\n");
        s.Type(kBrowse).Type("<down><enter>D").Type(no);
        s.Run();
        EXPECT_TRUE(AsksToDelete(Frame(s, 1))) << no;
        const Screen& view = s.screen();
        ASSERT_TRUE(ShowsRecordView(view)) << no;
        EXPECT_FALSE(AsksToDelete(view)) << no;
        EXPECT_EQ(view.Text(6, 50, 9), "[ 2 / 3 ]") << no;
        EXPECT_EQ(view.Text(8, 23, 25), Padded("NAME 2", 25)) << no;
        // The question must leave nothing behind: the key help is back, so D can be pressed again.
        EXPECT_EQ(view.Text(23, 37, 10), "<D> DELETE") << no;
        EXPECT_EQ(s.dir.Read("zapis.dat"), Cards(3)) << no;
        EXPECT_EQ(s.dir.Read("data.idx"), " 3 \r\n") << no;
    }
    Scenario s;
    s.dir.Write("zapis.dat", Cards(3));
    s.dir.Write("data.idx", " 3 \r\n");
    // No and then Yes on the same card: the first d changes nothing, and the second removes card
    // 2.
    s.Type(kBrowse).Type("<down><enter>dndy");
    s.Run();
    EXPECT_EQ(s.dir.Read("zapis.dat"), Without(Cards(3), 2));
    EXPECT_FALSE(ShowsRecordView(s.screen()));
}

// A counter behind the cards follows them only for the cards at or below
// it, so that ADD goes on after the same card; one that ADD would refuse
// refuses the delete too, with the ProblemBox, and nothing changes.
TEST(RecordView, DeleteFollowsTheCounterAsAddReadsIt) {
    // removed is the card to delete, counted from 1, and counterAfter the whole counter file once
    // it is gone.
    struct Case {
        const char* what;
        std::string counter;
        int removed;
        std::string counterAfter;  // "" for refused
    };
    // With five cards and a counter of 2, deleting card 4 leaves the counter alone, while deleting
    // card 2 lowers it to 1.
    const Case cases[] = {
        {"behind, a card after it", " 2 \r\n", 4, " 2 \r\n"},
        {"behind, a card at it", " 2 \r\n", 2, " 1 \r\n"},
        {"ahead of the cards", " 9 \r\n", 2, ""},
        {"not a number", "x\r\n", 2, ""},
        {"missing", "", 2, ""},
    };
    for (const Case& c : cases) {
        Scenario s;
        s.dir.Write("zapis.dat", Cards(5));
        // In the missing case no counter file is written at all.
        if (!c.counter.empty()) s.dir.Write("data.idx", c.counter);
        s.Type(kBrowse).Type(Repeat("<down>", c.removed - 1) + "<enter>dy");
        s.Run();
        // A refused delete must leave both files alone. The cards matter most here: had they been
        // rewritten before the counter was checked, the box would appear with a card already gone.
        if (c.counterAfter.empty()) {
            EXPECT_NE(s.screen().Text(18, 15, 52).find(" We've got a problem "), std::string::npos)
                << c.what;
            EXPECT_EQ(s.dir.Read("zapis.dat"), Cards(5)) << c.what;
            EXPECT_EQ(s.dir.Read("data.idx"), c.counter) << c.what;
        } else {
            EXPECT_EQ(s.dir.Read("zapis.dat"), Without(Cards(5), c.removed)) << c.what;
            EXPECT_EQ(s.dir.Read("data.idx"), c.counterAfter) << c.what;
        }
    }
}

}  // namespace
}  // namespace tabulon::test
