// The real binary in a pseudo-terminal: what the main screen looks like on
// an xterm, the keys that move the menu, and how the program starts and ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "e2e/program_test.hpp"
#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

// The 256-colour palette entries TABULON shows the PC colours with.
struct Colours {
    int fg, bg;
};

Colours ColoursAt(const PtyTerminal& t, int row, int col) {
    TermCell c = t.CellAt(row, col);
    return {c.fg, c.bg};
}

bool operator==(Colours a, Colours b) {
    return a.fg == b.fg && a.bg == b.bg;
}

std::ostream& operator<<(std::ostream& os, Colours c) {
    return os << c.fg << " on " << c.bg;
}

using MainMenuE2E = ProgramTest;

TEST_F(MainMenuE2E, MainScreenGlyphsAndColours) {
    Start();
    WaitForMenu();
    PtyTerminal& t = *term;
    // Shaded background, corner to corner, row 25 included.
    for (auto [r, c] : {std::pair{1, 1}, {25, 80}, {25, 1}, {1, 80}}) {
        EXPECT_EQ(t.CellAt(r, c).ch, U'▒') << r << "," << c;
        EXPECT_EQ(ColoursAt(t, r, c), (Colours{xterm::kGreen, xterm::kBlue})) << r << "," << c;
    }
    EXPECT_EQ(t.Text(6, 18, 22), "╔════════════════════╗");
    EXPECT_EQ(t.Text(7, 18, 22), "║      TABULON       ║");
    EXPECT_EQ(t.Text(8, 18, 22), "╚════════════════════╝");
    EXPECT_EQ(ColoursAt(t, 6, 18), (Colours{xterm::kBlack, xterm::kLightGrey}));
    EXPECT_EQ(ColoursAt(t, 7, 25), (Colours{xterm::kRed, xterm::kLightGrey}));
    EXPECT_EQ(ColoursAt(t, 7, 39), (Colours{xterm::kBlack, xterm::kLightGrey}));

    EXPECT_EQ(t.Text(9, 60, 18), "╔════════════════╗");
    EXPECT_EQ(t.Text(17, 60, 18), "║   QUIT         ║");
    EXPECT_EQ(t.Text(18, 60, 18), "╚════════════════╝");
    EXPECT_EQ(ColoursAt(t, 9, 60), (Colours{xterm::kLightCyan, xterm::kBrown}));
    EXPECT_EQ(ColoursAt(t, 11, 64), (Colours{xterm::kLightCyan, xterm::kBrown}));
    EXPECT_TRUE(Highlighted(t, 10));
    EXPECT_TRUE(t.altScreen());
    EXPECT_FALSE(t.cursorVisible());
}

// Terminals of eight colours: the ANSI numbers, with bold for the bright foregrounds.
TEST_F(MainMenuE2E, EightColourTerminals) {
    for (const char* name : {"linux", "xterm"}) {
        PtyTerminal::Options o;
        o.dir = dir.path();
        o.term = name;
        PtyTerminal t(o);
        ASSERT_TRUE(t.WaitFor([&] {
            return t.Text(10, 64, 11) == "FIND RECORD" && t.Text(25, 80, 1) == "▒";
        })) << name;
        EXPECT_EQ(ColoursAt(t, 1, 1), (Colours{2, 4})) << name;    // green on blue
        EXPECT_EQ(ColoursAt(t, 7, 25), (Colours{1, 7})) << name;   // red on light grey
        EXPECT_EQ(ColoursAt(t, 10, 64), (Colours{3, 6})) << name;  // brown on cyan
        EXPECT_EQ(ColoursAt(t, 11, 64), (Colours{6, 3})) << name;  // light cyan on brown
        EXPECT_TRUE(t.CellAt(11, 64).bold) << name;
        EXPECT_FALSE(t.CellAt(10, 64).bold) << name;
    }
}

// With no locale set, as in many containers, the terminal is taken to be UTF-8.
TEST_F(MainMenuE2E, WithoutALocaleTheGlyphsAreStillDrawn) {
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.env = {"LC_ALL=C", "LANG="};
    PtyTerminal t(o);
    ASSERT_TRUE(t.WaitFor([&] { return t.Text(25, 80, 1) == "▒"; })) << t.Row(25);
    EXPECT_EQ(t.Text(6, 18, 22), "╔════════════════════╗");
}

TEST_F(MainMenuE2E, ArrowsMoveTheHighlight) {
    Start();
    WaitForMenu();
    PtyTerminal& t = *term;
    t.Send(keys::kDown);
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 11) && !Highlighted(t, 10); })) << Screen();
    t.Send(keys::kUp);
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 10) && !Highlighted(t, 11); }));
    t.Send(keys::kUp);  // wraps to QUIT
    ASSERT_TRUE(t.WaitFor([&] { return Highlighted(t, 17) && !Highlighted(t, 10); }));
}

TEST_F(MainMenuE2E, HelpAndBack) {
    Start();
    WaitForMenu();
    PtyTerminal& t = *term;
    t.Send(std::string(keys::kUp) + keys::kUp + keys::kEnter);
    ASSERT_TRUE(t.WaitForText(22, 17, "PRESS ANY KEY TO EXIT HELP")) << Screen();
    t.Send(keys::kEsc);  // a lone Esc, decided after the escape delay
    ASSERT_TRUE(t.WaitFor([&] { return !t.Contains("PRESS ANY KEY"); })) << Screen();
    WaitForMenu();
}

TEST_F(MainMenuE2E, CursorFollowsTheLineInput) {
    Start();
    WaitForMenu();
    PtyTerminal& t = *term;
    t.Send(keys::kEnter);  // FIND RECORD asks for its text
    ASSERT_TRUE(t.WaitForText(3, 15, "Enter search string: ")) << Screen();
    ASSERT_TRUE(t.WaitFor([&] { return t.cursorVisible() && t.cursorCol() == 36; }));
    EXPECT_EQ(t.cursorRow(), 3);
    EXPECT_EQ(t.cursorShape(), 2);  // underline while overwriting
    t.Send(std::string("ab") + keys::kIns);
    ASSERT_TRUE(t.WaitFor([&] { return t.cursorCol() == 38 && t.cursorShape() == 1; }))
        << "column " << t.cursorCol() << ", shape " << t.cursorShape();
}

TEST_F(MainMenuE2E, QuitWithOkEndsWithStatusZeroAndRestoresTheTerminal) {
    Start();
    WaitForMenu();
    PtyTerminal& t = *term;
    t.Send(std::string(keys::kEnd) + keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("OK to Exit?"); })) << Screen();
    t.Send(keys::kEnter);
    EXPECT_EQ(t.WaitForExit(), 0);
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.cursorVisible());
}

// The shell's prompt comes back under the command that started the program:
// once the alternate screen is left, the terminal's cursor is where it was,
// and nothing but the modes put back is sent after that.
TEST_F(MainMenuE2E, AfterQuitThePromptComesUnderTheCommand) {
    PtyTerminal::Options o;
    o.dir = dir.path();
    o.argv = {"/bin/sh", "-c", std::string("echo started; exec '") + TABULON_BINARY + "'"};
    term.emplace(o);
    WaitForMenu();
    PtyTerminal& t = *term;
    t.Send(std::string(keys::kEnd) + keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("OK to Exit?"); })) << Screen();
    t.Send(keys::kEnter);
    EXPECT_EQ(t.WaitForExit(), 0);
    EXPECT_FALSE(t.altScreen());
    EXPECT_EQ(t.Text(1, 1, 8), "started ");
    EXPECT_EQ(t.cursorRow(), 2);
    EXPECT_EQ(t.cursorCol(), 1);

    // After leaving the alternate screen: private modes, the window title
    // put back, the cursor's shape, keypad modes, attributes.
    const std::string& out = t.output();
    const std::string leave = "\x1b[?1049l";
    const std::size_t at = out.rfind(leave);
    ASSERT_NE(at, std::string::npos);
    const std::string after = out.substr(at + leave.size());
    static const std::regex kModes(
        R"((\x1b\[\?[0-9;]*[hl]|\x1b\[23;[0-9;]*t|\x1b\[[0-9]* q|\x1b[=>]|\x1b\[[0-9;]*m)*)");
    EXPECT_TRUE(std::regex_match(after, kModes)) << ::testing::PrintToString(after);
}

TEST_F(MainMenuE2E, SigtermAtTheMenuExitsAndRestoresTheTerminal) {
    Start();
    WaitForMenu();
    term->Signal(SIGTERM);
    EXPECT_EQ(term->WaitForExit(std::chrono::seconds(3)), 128 + SIGTERM);
    EXPECT_FALSE(term->altScreen());
    EXPECT_TRUE(term->cursorVisible());
}

TEST_F(MainMenuE2E, CrashesRestoreTheTerminal) {
    for (int sig : {SIGSEGV, SIGABRT}) {
        Start();
        WaitForMenu();
        term->Signal(sig);
        auto status = term->WaitForExit(std::chrono::seconds(5));
        ASSERT_TRUE(status) << sig;
        EXPECT_NE(*status, 0) << sig;
        EXPECT_FALSE(term->altScreen()) << sig;
        EXPECT_TRUE(term->cursorVisible()) << sig;
    }
}

TEST_F(MainMenuE2E, ClosedTerminalEndsTheProgram) {
    Start();
    WaitForMenu();
    term->Hangup();
    auto status = term->WaitForExit(std::chrono::seconds(5));
    ASSERT_TRUE(status) << "still running after its terminal closed";
    EXPECT_NE(*status, 0);
}

TEST_F(MainMenuE2E, SmallTerminalWaitsUntilResized) {
    Start(20, 60);
    PtyTerminal& t = *term;
    ASSERT_TRUE(t.WaitForText(1, 1, "TABULON needs 80x24, this one is 60x20 - Ctrl+C to leave"))
        << Screen();
    t.Send(keys::kDown);  // held until the menu is up
    t.Resize(30, 100);
    // Centred: 2 rows above and 10 columns left of the 80x25 screen.
    ASSERT_TRUE(t.WaitForText(13, 74, "ADD RECORD")) << Screen();
    // The Down typed meanwhile was kept, and moved the highlight.
    EXPECT_TRUE(t.WaitFor([&] {
        return ColoursAt(t, 13, 74) == Colours{xterm::kBrown, xterm::kCyan};
    })) << Screen();
    EXPECT_EQ(ColoursAt(t, 12, 74), (Colours{xterm::kLightCyan, xterm::kBrown}));
    EXPECT_EQ(t.CellAt(3, 11).ch, U'▒');
    EXPECT_EQ(t.CellAt(2, 11).ch, U' ');
    EXPECT_EQ(t.CellAt(3, 10).ch, U' ');
    EXPECT_FALSE(t.Contains("needs 80x24"));
}

TEST_F(MainMenuE2E, SecondProgramInTheSameDirectoryIsRefused) {
    Start();
    WaitForMenu();
    PtyTerminal::Options o;
    o.dir = dir.path();
    PtyTerminal second(o);
    EXPECT_EQ(second.WaitForExit(), 1);
    EXPECT_TRUE(second.Contains("another TABULON")) << second.Row(1);
}

TEST(StartUpE2E, TerminalsThatCannotPlaceTheCursorAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"dumb", "cannot position the cursor"},
        {"no-such-terminal", "unknown terminal type"},
    };
    for (auto [name, message] : cases) {
        TempDir dir;
        PtyTerminal::Options o;
        o.dir = dir.path();
        o.term = name;
        PtyTerminal t(o);
        EXPECT_EQ(t.WaitForExit(), 2) << name;
        EXPECT_TRUE(t.Contains(message)) << t.Row(1);
    }
}

TEST(StartUpE2E, InputThatIsNoTerminalIsRefusedWithOneLine) {
    TempDir dir;
    int in[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(in[1]);
        close(err[0]);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(TABULON_BINARY, TABULON_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
    std::string output;
    char buf[256];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    close(err[0]);
    close(in[1]);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
}

}  // namespace
}  // namespace tabulon::test
