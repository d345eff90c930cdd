// The real binary in a pseudo-terminal whose window changes size on every
// kind of screen, and that gets long pastes: each screen comes back whole
// (centred in a larger window, rows 1 to 24 at 80x24), keys typed while the
// window was too small are acted on afterwards, and a paste keeps the line
// and field limits.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/program_test.hpp"
#include "e2e/pty_terminal.hpp"
#include "e2e/screen_picture.hpp"
#include "e2e/tabulon_screen.hpp"
#include "store/card_record.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

class ResizeE2E : public ProgramTest {
  protected:
    void SetUp() override {
        dir.Write("setdata.dat", Titles({"First", "Last"}));
        dir.Write("zapis.dat", Card({"Anna", "Smith"}) + Card({"Bob", "Jones"}));
        dir.Write("data.idx", " 2 \r\n");
        Start();
        WaitForMenu();
    }
    // What the 80x25 screen shows, to be found again after a resize.
    Picture Take() {
        term->Settle(std::chrono::milliseconds(150));
        return TakePicture(*term, 25);
    }
    // The picture at rows top+1.., columns left+1.., with nothing around it;
    // on a terminal of 24 rows, its rows 1 to 24.
    bool Shows(const Picture& p, int top, int left) const {
        const PtyTerminal& t = *term;
        for (int r = 1; r <= t.rows(); ++r) {
            const int inside = r - top;
            if (inside < 1 || inside > 25) {
                if (t.Row(r) != std::string(static_cast<std::size_t>(t.cols()), ' ')) return false;
                continue;
            }
            if (t.Text(r, 1, left) != std::string(static_cast<std::size_t>(left), ' '))
                return false;
            if (t.Text(r, left + 1, 80) != p.rows[static_cast<std::size_t>(inside - 1)])
                return false;
            for (int c = 1; c <= 80; ++c) {
                const TermCell cell = t.CellAt(r, left + c);
                if (std::pair(cell.fg, cell.bg) !=
                    p.colours[static_cast<std::size_t>((inside - 1) * 80 + c - 1)])
                    return false;
            }
            const int right = t.cols() - left - 80;
            if (t.Text(r, left + 81, right) != std::string(static_cast<std::size_t>(right), ' '))
                return false;
        }
        if (t.cursorVisible() != p.cursorVisible) return false;
        return !p.cursorVisible ||
               (t.cursorRow() == p.cursorRow + top && t.cursorCol() == p.cursorCol + left);
    }
    // The size message is one line, naming the size needed (its forms for
    // each width are the terminal library's own tests').
    void Shrink(int rows, int cols) {
        term->Resize(rows, cols);
        ASSERT_TRUE(term->WaitFor([&] {
            const std::string line = term->Text(1, 1, cols);
            return line.find("80x24") != std::string::npos &&
                   term->Text(2, 1, cols) == std::string(static_cast<std::size_t>(cols), ' ');
        })) << Screen();
    }
    void ExpectShown(const Picture& p, int rows, int cols) {
        const int top = rows < 25 ? 0 : (rows - 25) / 2;
        const int left = (cols - 80) / 2;
        ASSERT_TRUE(term->WaitFor([&] { return Shows(p, top, left); }))
            << rows << "x" << cols << ", cursor " << term->cursorRow() << "," << term->cursorCol()
            << (term->cursorVisible() ? " shown" : " hidden") << ", wanted " << p.cursorRow << ","
            << p.cursorCol << "\n"
            << Screen();
    }
};

// For each kind of screen: too small, back to 80x25, to 100x30 and to
// 80x24 (all the same picture, the second centred, the third without its
// row 25), then too small again with a key typed, which acts once the
// window is large enough.
TEST_F(ResizeE2E, EveryScreenRepaintsAfterResizeAndKeepsKeysTypedWhileTooSmall) {
    const std::string down = keys::kDown;
    const std::string up = keys::kUp;
    struct Case {
        const char* name;
        std::string open;      // keys from the main menu
        int markRow, markCol;  // where `mark` shows once the screen is up
        const char* mark;
        int smallRows, smallCols;
        std::string typed;  // typed while too small
        // What the typed keys did, checked at 80x24.
        std::function<bool(const PtyTerminal&)> acted;
        std::string back;  // from the changed screen back to the main menu
    };
    const std::vector<Case> cases = {
        {"main menu", "", 11, 64, "ADD RECORD", 20, 60, down,
         [](const PtyTerminal& t) { return t.CellAt(11, 64).bg == xterm::kCyan; }, up},
        {"help", up + up + keys::kEnter, 22, 17, "PRESS ANY KEY TO EXIT HELP", 25, 79, keys::kEsc,
         [](const PtyTerminal& t) {
             return !t.Contains("PRESS ANY KEY") && t.CellAt(10, 64).bg == xterm::kCyan &&
                    t.Text(7, 18, 22) == "║      TABULON       ║";
         },
         ""},
        {"add form", down + keys::kEnter, 7, 6, "Last", 23, 80, "Zed",
         [](const PtyTerminal& t) { return t.Text(6, 20, 4) == "Zed "; },
         std::string(keys::kCtrlF10) + "n"},
        {"browse list", down + down + keys::kEnter, 8, 33, "Jones", 10, 40, down,
         [](const PtyTerminal& t) { return t.CellAt(8, 33).bg == xterm::kLightGrey; }, keys::kEsc},
        {"record view", down + down + keys::kEnter + keys::kEnter, 6, 50, "[ 1 / 3 ]", 20, 60, "e",
         [](const PtyTerminal& t) { return t.Text(1, 1, 3) == " 1 "; }, keys::kCtrlF10},
        {"find prompt", keys::kEnter, 3, 15, "Enter search string: ", 20, 60, "smi",
         [](const PtyTerminal& t) { return t.Text(3, 36, 4) == "smi "; },
         std::string(keys::kEnter) + "n"},
        {"quit box", std::string(keys::kEnd) + keys::kEnter, 0, 0, "OK to Exit?", 20, 60,
         keys::kRight + std::string(keys::kEnter),
         [](const PtyTerminal& t) { return t.CellAt(10, 64).bg == xterm::kCyan; }, ""},
        {"setup", up + up + up + keys::kEnter, 18, 20,
         "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░", 24, 79, "Tel",
         [](const PtyTerminal& t) { return t.Text(6, 6, 6) == "Telst "; }, keys::kCtrlF10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PtyTerminal& t = *term;
        t.Send(k.open);
        if (k.markRow > 0) {
            Expect(k.markRow, k.markCol, k.mark);
        } else {
            ASSERT_TRUE(t.WaitFor([&] { return t.Contains(k.mark); })) << Screen();
        }
        ASSERT_FALSE(HasFatalFailure());
        const Picture before = Take();

        Shrink(k.smallRows, k.smallCols);
        t.Resize(25, 80);
        ExpectShown(before, 25, 80);
        Shrink(k.smallRows, k.smallCols);
        t.Resize(30, 100);
        ExpectShown(before, 30, 100);
        t.Resize(24, 80);
        ExpectShown(before, 24, 80);
        Shrink(k.smallRows, k.smallCols);
        t.Resize(24, 80);
        ExpectShown(before, 24, 80);

        // From larger to too small, keys typed, then exactly large enough.
        Shrink(k.smallRows, k.smallCols);
        t.Send(k.typed);
        t.Resize(24, 80);
        ASSERT_TRUE(t.WaitFor([&] { return k.acted(t); })) << Screen();
        EXPECT_FALSE(t.Contains("Need 80x24") || t.Contains("needs 80x24"));
        t.Resize(25, 80);

        t.Send(k.back);
        WaitForMenu();
        ASSERT_FALSE(HasFatalFailure());
    }
    // Nothing the resizes did reached the files: the add form finished with
    // one card, the record view's edit wrote card 1 back as it was, and the
    // setup wrote its first title.
    EXPECT_EQ(dir.Read("zapis.dat"),
              Card({"Anna", "Smith"}) + Card({"Bob", "Jones"}) + Card({"Zed"}));
    EXPECT_EQ(dir.Read("data.idx"), " 3 \r\n");
    EXPECT_EQ(dir.Read("setdata.dat"), Titles({"Telst", "Last"}));
}

TEST_F(ResizeE2E, BurstOfResizesEndsWithTheLastSize) {
    const Picture menu = Take();
    for (auto [rows, cols] : {std::pair{20, 60}, {40, 120}, {23, 80}, {24, 80}, {30, 100}})
        term->Resize(rows, cols);
    ExpectShown(menu, 30, 100);
    term->Send(keys::kDown);
    ASSERT_TRUE(term->WaitFor([&] { return term->CellAt(13, 74).bg == xterm::kCyan; })) << Screen();
}

// The wait for a larger window still ends on a signal or a closed terminal,
// and gives the terminal back.
TEST_F(ResizeE2E, SignalOrHangupWhileTooSmallEndsTheProgram) {
    Shrink(20, 60);
    term->Signal(SIGTERM);
    EXPECT_EQ(term->WaitForExit(std::chrono::seconds(3)), 128 + SIGTERM);
    EXPECT_FALSE(term->altScreen());
    EXPECT_TRUE(term->cursorVisible());

    term.reset();
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.rows = 20;
    term.emplace(o);
    Shrink(20, 80);
    term->Hangup();
    auto status = term->WaitForExit(std::chrono::seconds(5));
    ASSERT_TRUE(status) << "still running after its terminal closed";
    EXPECT_NE(*status, 0);
}

// 10,000 characters arriving in one write, as a terminal's paste sends them.
class PasteE2E : public ResizeE2E {};

TEST_F(PasteE2E, FindPromptHoldsTheFirst255Characters) {
    PtyTerminal& t = *term;
    // Letters and one accented letter, none of which occurs in the cards.
    const std::string unit = "qwxzé";  // five characters, six bytes
    std::string paste;
    for (int i = 0; i < 2000; ++i) paste += unit;
    t.Send(keys::kEnter);
    Expect(3, 15, "Enter search string: ");
    t.Send(paste);
    t.Send("?");  // refused as well: the line is full

    // The line runs from row 3, column 36, on through rows 4 and 5 and
    // half of row 6: 45 + 80 + 80 + 50 characters.
    auto chars = [&](int from, int count) {
        static const char* const kUnit[] = {"q", "w", "x", "z", "é"};
        std::string out;
        for (int i = from; i < from + count; ++i) out += kUnit[i % 5];
        return out;
    };
    ASSERT_TRUE(t.WaitForText(6, 1, chars(205, 50) + "▒")) << Screen();
    EXPECT_EQ(t.Text(3, 36, 45), chars(0, 45));
    EXPECT_EQ(t.Text(4, 1, 80), chars(45, 80));
    EXPECT_EQ(t.Text(5, 1, 80), chars(125, 80));
    EXPECT_EQ(t.cursorRow(), 6);
    EXPECT_EQ(t.cursorCol(), 51);

    // The search then runs on that text and finds nothing.
    t.Send(keys::kEnter);
    Expect(24, 25, "MATCH NOT FOUND. Press any key.");
    t.Send("x");
    WaitForMenu();
}

TEST(PasteIntoFormE2E, AddFormKeepsEveryFieldAtItsWidth) {
    TempDir dir;
    dir.Write("setdata.dat", Titles({"First", "Last"}));
    PtyTerminal t({.dir = dir.path()});
    auto screen = [&] { return t.Dump(); };
    ASSERT_TRUE(t.WaitForText(11, 64, "ADD RECORD")) << screen();
    t.Send(std::string(keys::kDown) + keys::kEnter);
    ASSERT_TRUE(t.WaitForText(7, 6, "Last")) << screen();

    // Thirteen lines, one per field (Enter goes to the next field), each far
    // longer than its field: 12 x 770 + 760 = 10,000 characters.
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> lines;
    std::string paste;
    for (int i = 0; i < kFieldCount; ++i) {
        std::string line;
        const int length = i < kFieldCount - 1 ? 769 : 760;
        for (int k = 0; k < length - 1; ++k) line += symbols[(7 * i + k) % symbols.size()];
        line += static_cast<char>('a' + i);
        lines.push_back(line);
        paste += line;
        if (i < kFieldCount - 1) paste += keys::kEnter;
    }
    ASSERT_EQ(paste.size(), 10000u);
    t.Send(paste);
    // Each field keeps its first characters, and its last cell the last one
    // typed there.
    ASSERT_TRUE(t.WaitForText(18, 20, lines[12].substr(0, 49) + "m")) << screen();
    t.Send(keys::kCtrlF10);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("NEXT RECORD ?"); })) << screen();
    t.Send("n");
    ASSERT_TRUE(t.WaitFor([&] { return t.CellAt(10, 64).bg == xterm::kCyan; })) << screen();

    std::vector<std::string> fields;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto width = static_cast<std::size_t>(kFieldWidths[i]);
        fields.push_back(lines[static_cast<std::size_t>(i)].substr(0, width - 1) +
                         lines[static_cast<std::size_t>(i)].back());
    }
    const std::string stored = dir.Read("zapis.dat");
    EXPECT_EQ(stored.size(), 283u);
    EXPECT_EQ(stored, Card(fields));
    EXPECT_EQ(dir.Read("data.idx"), " 1 \r\n");
}

TEST(StartUpE2E, UnknownTerminalTypeIsToldOnStandardErrorInOneLine) {
    TempDir dir;
    PtyTerminal t(
        {.dir = dir.path(),
         .term = "no-such-terminal",
         .argv = {"/bin/sh", "-c", std::string("exec '") + TABULON_BINARY + "' 2>stderr.txt"}});
    EXPECT_EQ(t.WaitForExit(), 2);
    const std::string err = dir.Read("stderr.txt");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find("no-such-terminal"), std::string::npos) << err;
    EXPECT_FALSE(dir.Exists("zapis.dat"));
}

}  // namespace
}  // namespace tabulon::test
