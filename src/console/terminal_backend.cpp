#include "console/terminal_backend.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "console/cp437.hpp"
#include "console/key_decoder.hpp"
#include "console/key_hold.hpp"
#include "console/linux_console.hpp"
#include "console/size_message.hpp"
#include "console/terminal_facts.hpp"
#include "console/terminal_signals.hpp"

// Real functions instead of curses' function-like macros (erase, clear, move
// would otherwise break std::string and friends).
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace tabulon {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// --- Terminal facts ----------------------------------------------------------

// A terminfo string capability, or nullptr when the terminal has none.
const char* Capability(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
    return s;
}

// A capability without its padding marks ($<5>), for writing outside curses.
std::string Unpadded(const char* cap) {
    std::string out;
    if (cap == nullptr) return out;
    for (const char* p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// Bytes for the terminal that curses does not send itself. Written straight
// to the terminal: curses has its own buffer, flushed at each update.
void WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a terminal that has gone shows in the next key wait
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Escape sequences for modes that terminfo does not describe. xterm sends
// Alt+key as Esc and the key only in its alt-sends-escape mode; the Linux
// console takes its cursor size from a private mode of its own.
constexpr std::string_view kAltKeysOn = "\x1b[?1036h";
constexpr std::string_view kAltKeysOff = "\x1b[?1036l";
constexpr std::string_view kLinuxCursorDefault = "\x1b[?0c";
constexpr std::string_view kLinuxCursorUnderline = "\x1b[?2c";
constexpr std::string_view kLinuxCursorBlock = "\x1b[?6c";

// The terminal's own key strings, for terminals whose sequences differ from
// the common ones the decoder knows.
void LearnTerminalKeys(KeyDecoder& decoder) {
    struct Named {
        const char* cap;
        int scan;  // the plain key's
        int mods = 0;
    };
    static constexpr Named kKeys[] = {
        {"kcuu1", scan::kUp},
        {"kcud1", scan::kDown},
        {"kcub1", scan::kLeft},
        {"kcuf1", scan::kRight},
        {"khome", scan::kHome},
        {"kend", scan::kEnd},
        {"kpp", scan::kPgUp},
        {"knp", scan::kPgDn},
        {"kich1", scan::kIns},
        {"kdch1", scan::kDel},
        {"kf11", scan::kF11},
        {"kf12", scan::kF12},
        {"kHOM5", scan::kHome, modifier::kCtrl},
        {"kEND5", scan::kEnd, modifier::kCtrl},
        {"kLFT5", scan::kLeft, modifier::kCtrl},
        {"kRIT5", scan::kRight, modifier::kCtrl},
        {"kUP5", scan::kUp, modifier::kCtrl},
        {"kDN5", scan::kDown, modifier::kCtrl},
        {"kPRV5", scan::kPgUp, modifier::kCtrl},
        {"kNXT5", scan::kPgDn, modifier::kCtrl},
        {"kIC5", scan::kIns, modifier::kCtrl},
        {"kDC5", scan::kDel, modifier::kCtrl},
        {"kcbt", scan::kShiftTab},
    };
    for (const auto& k : kKeys)
        if (const char* s = Capability(k.cap))
            decoder.AddSequence(s, WithModifiers(Keystroke::Extended(k.scan), k.mods));
    for (int n = 1; n <= 10; ++n) {
        std::string name = "kf" + std::to_string(n);
        if (const char* s = Capability(name.c_str()))
            decoder.AddSequence(s, Keystroke::Extended(scan::kF1 + n - 1));
        // kf25..kf34 are Ctrl+F1..F10 only where the terminal encodes them
        // with xterm's Ctrl modifier; elsewhere those numbers mean other keys.
        name = "kf" + std::to_string(24 + n);
        const char* ctrl = Capability(name.c_str());
        if (ctrl && std::strstr(ctrl, ";5"))
            decoder.AddSequence(ctrl, Keystroke::Extended(scan::kCtrlF1 + n - 1));
    }
}

// PC colour numbers to the terminal's: ANSI has red and blue the other way round.
constexpr std::array<short, 8> kAnsi{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// The 256-colour entries nearest to the PC's text colours, so that brown is
// brown whatever the terminal's theme makes of its first sixteen.
constexpr std::array<short, 16> kVgaIn256{16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};

enum class ColourMode { Palette256, Bright16, Bold8, Mono };

// Glyphs of the terminal's line-drawing set, for locales that are not UTF-8.
const cchar_t* LineDrawing(char32_t g) {
    switch (g) {
        case U'░':
        case U'▒':
        case U'▓':
            return WACS_CKBOARD;
        case U'█':
            return WACS_BLOCK;
        case U'│':
        case U'║':
            return WACS_VLINE;
        case U'─':
        case U'═':
            return WACS_HLINE;
        case U'┌':
        case U'╔':
            return WACS_ULCORNER;
        case U'┐':
        case U'╗':
            return WACS_URCORNER;
        case U'└':
        case U'╚':
            return WACS_LLCORNER;
        case U'┘':
        case U'╝':
            return WACS_LRCORNER;
        default:
            return nullptr;
    }
}

}  // namespace

// --- State -------------------------------------------------------------------

struct TerminalBackend::State {
    SCREEN* screen = nullptr;
    bool utf8 = true;
    ColourMode colours = ColourMode::Mono;
    KeyDecoder decoder{EscDelay()};
    KeyHold held;                // keys typed while the terminal was too small
    std::optional<Screen> last;  // the picture last presented
    bool repaintAll = true;      // the terminal does not show `last` (start, resize)
    bool cursorShown = false;
    std::optional<bool> blockShape;  // the shape last sent
    const char* shapeCap = nullptr;  // Ss, when the terminal has it
    bool linuxConsole = false;
    bool altKeysMode = false;
    bool onVirtualConsole = false;
    Clock::time_point lastBell{};
    std::string exitMessage;
    bool restored = false;

    void SetUpColours();
    void Draw(const Screen& screen);
    void DrawCell(int row, int column, const Cell& cell);
    void PlaceCursor(const Cursor& cursor);
    void WaitUntilLargeEnough();
    void TakeResize();
    void CheckExit();
    bool WaitInput(int timeoutMs);
    int InputTimeout(bool wait) const;
    [[noreturn]] void TerminalGone(const char* why);
    Keystroke WithHeldModifiers(const Keystroke& key) const;
    void Bell();
    // What puts the cursor's shape back to the terminal's own.
    std::string ShapeReset() const;
};

std::string TerminalBackend::Refusal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "tabulon: standard input and output must be a terminal";
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return "tabulon: TERM is not set";
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) != OK)
        return std::string("tabulon: unknown terminal type \"") + term + "\"";
    bool addressable = Capability("cup") != nullptr;
    del_curterm(cur_term);
    if (!addressable)
        return std::string("tabulon: the terminal \"") + term + "\" cannot position the cursor";
    return {};
}

TerminalBackend::TerminalBackend() : s_(std::make_unique<State>()) {
    // Ours before curses starts: curses only installs its own handlers where
    // none is set, and those would end the program from inside the handler.
    InstallSignalHandlers();

    s_->utf8 = UseUtf8Locale();
    SaveTerminalModes();

    s_->screen = newterm(nullptr, stdout, stdin);
    if (s_->screen == nullptr) throw std::runtime_error("cannot start the terminal");
    // Keys are read here, never by curses; and an update is never cut short
    // because keys are waiting.
    typeahead(-1);
    // Raw: Ctrl+C, Ctrl+\ and Ctrl+Z are keys like the other Ctrl+letters,
    // not signals that end or stop the program in the middle of a form.
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
        def_prog_mode();
    }
    s_->SetUpColours();
    curs_set(0);

    s_->linuxConsole = TermStartsWith("linux");
    s_->shapeCap = Capability("Ss");
    LearnTerminalKeys(s_->decoder);
    s_->onVirtualConsole = OnVirtualConsole();

    // What a crash writes: every mode set here undone, whatever was sent since.
    std::string reset = Unpadded(Capability("sgr0"));
    reset += s_->ShapeReset();
    reset += Unpadded(Capability("cnorm"));
    if (TermStartsWith("xterm")) {
        s_->altKeysMode = true;
        WriteOut(kAltKeysOn);
        reset += kAltKeysOff;
    }
    reset += Unpadded(Capability("rmcup"));
    ArmCrashRestore(reset);

    s_->TakeResize();
}

TerminalBackend::~TerminalBackend() {
    Restore();
}

void TerminalBackend::Restore() {
    if (s_->restored) return;
    s_->restored = true;
    DisarmCrashRestore();
    curs_set(1);
    endwin();
    std::string modes;
    if (s_->blockShape) modes += s_->ShapeReset();
    if (s_->altKeysMode) modes += kAltKeysOff;
    WriteOut(modes);
    delscreen(s_->screen);
    s_->screen = nullptr;

    RestoreSignalHandlers();
}

std::string TerminalBackend::State::ShapeReset() const {
    std::string out;
    if (shapeCap) out += Unpadded(Capability("Se"));
    if (linuxConsole) out += kLinuxCursorDefault;
    return out;
}

const std::string& TerminalBackend::exitMessage() const {
    return s_->exitMessage;
}

// --- Picture -----------------------------------------------------------------

void TerminalBackend::State::SetUpColours() {
    if (!has_colors() || start_color() != OK || COLORS < 8) {
        colours = ColourMode::Mono;
        return;
    }
    if (COLOR_PAIRS <= 128) {
        // Room for the eight by eight terminal colours only; bright foregrounds
        // become bold. Pair 0 is black on black, so every pair is 8 * bg + fg.
        colours = ColourMode::Bold8;
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (short bg = 0; bg < 8; ++bg)
            for (short fg = 0; fg < 8; ++fg)
                if (bg * 8 + fg > 0 && bg * 8 + fg < COLOR_PAIRS)
                    init_pair(static_cast<short>(bg * 8 + fg), fg, bg);
        return;
    }
    colours = COLORS >= 256  ? ColourMode::Palette256
              : COLORS >= 16 ? ColourMode::Bright16
                             : ColourMode::Bold8;
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            short f = 0;
            short b = 0;
            if (colours == ColourMode::Palette256) {
                f = kVgaIn256[fg];
                b = kVgaIn256[bg];
            } else {
                f = static_cast<short>(kAnsi[fg & 7] +
                                       (colours == ColourMode::Bright16 ? fg & 8 : 0));
                b = kAnsi[bg];
            }
            init_pair(static_cast<short>(1 + fg + 16 * bg), f, b);
        }
    }
}

void TerminalBackend::State::DrawCell(int row, int column, const Cell& cell) {
    attr_t attrs = cell.blink() ? A_BLINK : A_NORMAL;
    short pair = 0;
    const int fg = cell.fg();
    const int bg = cell.bg();
    switch (colours) {
        case ColourMode::Palette256:
        case ColourMode::Bright16:
            pair = static_cast<short>(1 + fg + 16 * bg);
            break;
        case ColourMode::Bold8:
            if (COLOR_PAIRS > 128) {
                pair = static_cast<short>(1 + fg + 16 * bg);
            } else {
                pair = static_cast<short>(8 * kAnsi[bg] + kAnsi[fg & 7]);
            }
            if (fg & 8) attrs |= A_BOLD;
            break;
        case ColourMode::Mono:
            if (fg & 8) attrs |= A_BOLD;
            if (bg != 0) attrs |= A_REVERSE;
            break;
    }
    char32_t glyph = cp437::ToUnicode(cell.ch);
    cchar_t cc{};
    if (!utf8) {
        if (const cchar_t* line = LineDrawing(glyph)) {
            wchar_t chars[CCHARW_MAX + 1]{};
            attr_t lineAttrs = 0;
            short linePair = 0;
            getcchar(line, chars, &lineAttrs, &linePair, nullptr);
            setcchar(&cc, chars, (lineAttrs & A_ALTCHARSET) | attrs, pair, nullptr);
            mvwadd_wch(stdscr, row, column, &cc);
            return;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        if (std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state) ==
            static_cast<std::size_t>(-1))
            glyph = U'?';
    }
    wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    setcchar(&cc, text, attrs, pair, nullptr);
    // The bottom-right cell of a terminal exactly 80x25 reports an error
    // because the cursor cannot move past it, but it is drawn.
    mvwadd_wch(stdscr, row, column, &cc);
}

void TerminalBackend::State::Draw(const Screen& picture) {
    const int top = (LINES - kRows) / 2;
    const int left = (COLS - kColumns) / 2;
    const bool all = repaintAll || !last.has_value();
    const Cursor& cursor = picture.cursor();
    if (!cursor.visible && cursorShown) {
        curs_set(0);
        cursorShown = false;
    }
    if (all) {
        wbkgdset(stdscr, ' ');
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (all || !(picture.at(r, c) == last->at(r, c)))
                DrawCell(top + r - 1, left + c - 1, picture.at(r, c));

    wmove(stdscr, top + cursor.row - 1, left + std::min(cursor.column, kColumns) - 1);
    wrefresh(stdscr);
    // Underline for the thin cursor of overwriting, block for the tall one of
    // inserting. Sent after the update, which curses has written out by then.
    bool block = cursor.stop - cursor.start >= 2;
    if (blockShape != block) {
        if (shapeCap) {
            WriteOut(tparm(shapeCap, block ? 2 : 4));
        } else if (linuxConsole) {
            WriteOut(block ? kLinuxCursorBlock : kLinuxCursorUnderline);
        }
        blockShape = block;
    }
    if (cursor.visible && !cursorShown) {
        curs_set(1);
        cursorShown = true;
    }
    last = picture;
    repaintAll = false;
}

void TerminalBackend::Present(const Screen& screen) {
    if (ResizePending()) s_->TakeResize();
    if (LINES < kRows || COLS < kColumns) s_->WaitUntilLargeEnough();
    s_->Draw(screen);
}

void TerminalBackend::State::TakeResize() {
    ClearResize();
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resize_term(ws.ws_row, ws.ws_col);
    repaintAll = true;
}

// Shows what size is needed and waits for it. Keys typed meanwhile are held
// to act afterwards, up to the hold's bound (one bell says that keys were
// dropped); Ctrl+C is the way out and ends the program as QUIT does.
void TerminalBackend::State::WaitUntilLargeEnough() {
    const std::size_t droppedBefore = held.dropped();
    bool rang = false;
    while (LINES < kRows || COLS < kColumns) {
        const std::string line = SizeMessage(COLS, LINES);
        wbkgdset(stdscr, ' ');
        werase(stdscr);
        wattrset(stdscr, A_NORMAL);
        mvwaddnstr(stdscr, 0, 0, line.c_str(), COLS);
        clearok(curscr, TRUE);
        if (cursorShown) {
            curs_set(0);
            cursorShown = false;
        }
        wrefresh(stdscr);
        repaintAll = true;
        while (!ResizePending()) {
            CheckExit();
            WaitInput(InputTimeout(true));
            if (held.Collect(decoder, Clock::now()) == KeyHold::Collected::kLeave)
                throw ProgramExit(0);
            if (held.dropped() != droppedBefore && !rang) {
                Bell();
                rang = true;
            }
        }
        TakeResize();
    }
}

// --- Keys --------------------------------------------------------------------

void TerminalBackend::State::CheckExit() {
    ThrowIfExitRequested();
}

void TerminalBackend::State::TerminalGone(const char* why) {
    exitMessage = std::string("tabulon: ") + why;
    throw ProgramExit(1);
}

// Waits up to timeoutMs (-1: without limit) for keys or a signal; feeds what
// arrived to the decoder. True when bytes arrived.
bool TerminalBackend::State::WaitInput(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0) {
        if (errno == EINTR) return false;
        TerminalGone("cannot wait for the keyboard");
    }
    if (fds[1].revents & POLLIN) DrainWake();
    if (fds[0].revents & POLLNVAL) TerminalGone("the terminal has gone away");
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        ssize_t got = read(STDIN_FILENO, buf, sizeof buf);
        if (got > 0) {
            decoder.Feed(std::string_view(buf, static_cast<std::size_t>(got)), Clock::now());
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        TerminalGone("the terminal has gone away");
    }
    return false;
}

// The Linux console sends Ctrl+F10 as F10 and Ctrl+Home as Home; it can
// say which modifiers are held. Asked only for a key just read, not one
// typed ahead, whose modifiers are long gone.
Keystroke TerminalBackend::State::WithHeldModifiers(const Keystroke& key) const {
    if (!onVirtualConsole || !key.extended() || decoder.HasBytes()) return key;
    return WithModifiers(key, HeldModifiers());
}

// How long a wait for input may block: without limit (wait) or not at all,
// except that a sequence begun but not complete (a lone Esc so far) is
// settled within the Esc delay, for a poll too: that key has been typed.
int TerminalBackend::State::InputTimeout(bool wait) const {
    if (auto deadline = decoder.Deadline()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
        return static_cast<int>(std::max<long long>(1, left.count()));
    }
    return wait ? -1 : 0;
}

Keystroke TerminalBackend::ReadKey(bool wait) {
    State& s = *s_;
    for (;;) {
        s.CheckExit();
        // Held keys were typed first; their modifiers are long gone.
        if (auto key = s.held.Take()) return *key;
        if (auto key = s.decoder.Next(Clock::now())) return s.WithHeldModifiers(*key);
        if (ResizePending()) {
            s.TakeResize();
            if (s.last) Present(Screen(*s.last));
            continue;
        }
        if (!s.WaitInput(s.InputTimeout(wait)) && !wait) {
            s.CheckExit();
            auto key = s.decoder.Next(Clock::now());
            return key ? s.WithHeldModifiers(*key) : Keystroke{};
        }
    }
}

// --- Sound -------------------------------------------------------------------

void TerminalBackend::State::Bell() {
    // Held-down keys that each beep would otherwise queue a long run of bells.
    auto now = Clock::now();
    if (now - lastBell < 100ms) return;
    lastBell = now;
    beep();
}

void TerminalBackend::Beep() {
    s_->Bell();
}

void TerminalBackend::Alert() {
    if (s_->onVirtualConsole && PlayAlertTones()) return;
    s_->Bell();
}

}  // namespace tabulon
