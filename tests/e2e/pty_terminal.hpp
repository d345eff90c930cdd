#pragma once
// Runs a program (TABULON by default) in a pseudo-terminal and keeps a
// picture of its screen with libvterm, for end-to-end tests:
//
//   TempDir dir;
//   PtyTerminal t({.dir = dir.path()});            // 80x25, TERM=xterm-256color
//   ASSERT_TRUE(t.WaitForText(10, 64, "FIND RECORD"));
//   t.Send(keys::kDown);
//   ASSERT_TRUE(t.WaitFor([&] { return t.CellAt(11, 64).bg == 37; }));
//   t.Send(keys::kEnd);  t.Send(keys::kEnter);  t.Send(keys::kEnter);
//   EXPECT_EQ(t.WaitForExit(), 0);
//
// Rows and columns count from 1, as on TABULON's screen. Waits poll the
// pseudo-terminal until their condition holds or a timeout passes; they never
// sleep a fixed time. Terminal queries from the program are answered.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace tabulon::test {

// What the keys of an xterm send.
namespace keys {
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kEsc = "\x1b";
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kRight = "\x1b[C";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kHome = "\x1b[H";
inline constexpr const char* kEnd = "\x1b[F";
inline constexpr const char* kPgUp = "\x1b[5~";
inline constexpr const char* kPgDn = "\x1b[6~";
inline constexpr const char* kIns = "\x1b[2~";
inline constexpr const char* kDel = "\x1b[3~";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kCtrlF10 = "\x1b[21;5~";
inline constexpr const char* kCtrlHome = "\x1b[1;5H";
inline constexpr const char* kCtrlEnd = "\x1b[1;5F";
}  // namespace keys

inline constexpr std::chrono::milliseconds kDefaultWait{8000};

// One cell as the terminal shows it. Colours are palette indexes, -1 for
// the terminal's default colour, -2 for a 24-bit colour (then in fgRgb and
// bgRgb as 0xRRGGBB).
struct TermCell {
    char32_t ch = U' ';
    int fg = -1;
    int bg = -1;
    int fgRgb = -1;
    int bgRgb = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

class PtyTerminal {
  public:
    struct Options {
        std::string dir = ".";  // working directory of the program
        int rows = 25;
        int cols = 80;
        std::string term = "xterm-256color";
        std::vector<std::string> env{};   // extra "NAME=value" settings
        std::vector<std::string> argv{};  // the program and its arguments; empty: TABULON
    };

    explicit PtyTerminal(const Options& options);
    PtyTerminal() : PtyTerminal(Options{}) {}
    ~PtyTerminal();  // kills the program if it is still running
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Types bytes at the keyboard.
    void Send(std::string_view bytes);

    // Reads the program's output until done() holds (true) or the time is up.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = kDefaultWait);
    // The UTF-8 text shown from (row, col) on.
    bool WaitForText(int row, int col, std::string_view text,
                     std::chrono::milliseconds timeout = kDefaultWait);
    // Reads output until none has come for `quiet`, or `timeout` has passed.
    void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                std::chrono::milliseconds timeout = kDefaultWait);

    std::string Text(int row, int col, int length) const;  // UTF-8
    std::string Row(int row) const { return Text(row, 1, cols_); }
    // The whole screen, a line per row: for failure messages.
    std::string Dump() const {
        std::string s;
        for (int r = 1; r <= rows_; ++r) s += Row(r) + "\n";
        return s;
    }
    bool Contains(std::string_view text) const;  // anywhere on the screen
    TermCell CellAt(int row, int col) const;

    // A new window size: the program gets SIGWINCH.
    void Resize(int rows, int cols);
    void Signal(int sig);
    // Closes the terminal under the program, as when its window is closed.
    void Hangup();

    // The exit status (128 + n after signal n), once the program has ended
    // and its last output has been read; nullopt if it is still running.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kDefaultWait);

    pid_t pid() const { return pid_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::size_t bytesReceived() const { return bytes_; }
    void ResetByteCount() {
        bytes_ = 0;
        output_.clear();
    }
    // The bytes the program sent since the start or the last ResetByteCount.
    const std::string& output() const { return output_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool altScreen() const { return altScreen_; }
    int cursorShape() const { return cursorShape_; }  // 1 block, 2 underline, 3 bar
    // Where the cursor is, from 1.
    int cursorRow() const;
    int cursorCol() const;
    // What the terminal would write the next character with (ch unused).
    TermCell pen() const;

  private:
    bool Pump(std::chrono::milliseconds timeout);
    friend struct PtyCallbacks;

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    bool eof_ = false;
    int rows_;
    int cols_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::size_t bytes_ = 0;
    std::string output_;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    int cursorShape_ = 1;
};

}  // namespace tabulon::test
