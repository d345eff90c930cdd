#include "terminal/terminal_backend.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "console/key_decoder.hpp"
#include "terminal/colour_mode.hpp"
#include "terminal/key_hold.hpp"
#include "terminal/linux_console.hpp"
#include "terminal/screen_placement.hpp"
#include "terminal/size_message.hpp"
#include "terminal/terminal_facts.hpp"
#include "terminal/terminal_picture.hpp"
#include "terminal/terminal_signals.hpp"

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

// The terminal's strings for drawing the picture.
TerminalStrings PictureStrings() {
    auto cap = [](const char* name) { return Unpadded(Capability(name)); };
    TerminalStrings t;
    t.cup = cap("cup");
    t.clear = cap("clear");
    t.sgr0 = cap("sgr0");
    t.setaf = cap("setaf");
    t.setab = cap("setab");
    t.bold = cap("bold");
    t.blink = cap("blink");
    t.rev = cap("rev");
    t.smacs = cap("smacs");
    t.rmacs = cap("rmacs");
    t.acsc = cap("acsc");
    t.autoWrap = tigetflag("am") > 0;
    t.lastCellScrolls = t.autoWrap && tigetflag("xenl") <= 0;
    t.rep = cap("rep");
    t.smir = cap("smir");
    t.rmir = cap("rmir");
    t.ich1 = cap("ich1");
    t.ich = cap("ich");
    return t;
}

}  // namespace

// --- State -------------------------------------------------------------------

struct TerminalBackend::State {
    SCREEN* screen = nullptr;
    bool utf8 = true;
    std::optional<PictureWriter> writer;
    std::string hideCursor;  // civis, cnorm
    std::string showCursor;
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

    void SetUpPicture();
    void Draw(const Screen& screen);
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
        return "standard input and output must be a terminal";
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return "TERM is not set";
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) != OK)
        return std::string("unknown terminal type \"") + term + "\"";
    bool addressable = Capability("cup") != nullptr;
    del_curterm(cur_term);
    if (!addressable)
        return std::string("the terminal \"") + term + "\" cannot position the cursor";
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
    s_->SetUpPicture();
    curs_set(0);
    // Out with what curses has to send at the start (the alternate screen),
    // before the picture, which goes out apart from curses. Not its clear:
    // the first picture clears the screen itself, in black.
    clearok(stdscr, FALSE);
    clearok(newscr, FALSE);
    clearok(curscr, FALSE);
    wrefresh(stdscr);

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
    // Written here rather than by endwin, which moves the cursor to the
    // bottom line and back to its first column around leaving the alternate
    // screen: the cursor the terminal saved on entering it is the one the
    // shell's prompt belongs at. So every mode is put back first, and the
    // alternate screen left last.
    std::string out = s_->writer ? s_->writer->Release() : Unpadded(Capability("sgr0"));
    const std::string leave = Unpadded(Capability("rmcup"));
    if (leave.empty()) {
        // The picture stays on the screen: the prompt comes on the bottom
        // row, cleared in the terminal's own colours.
        out += Unpadded(Capability("op"));
        if (const char* cup = Capability("cup")) out += Unpadded(tiparm(cup, LINES - 1, 0));
        out += Unpadded(Capability("el"));
    }
    if (s_->blockShape) out += s_->ShapeReset();
    out += Unpadded(Capability("cnorm"));
    if (s_->altKeysMode) out += kAltKeysOff;
    out += leave;
    WriteOut(out);
    // The terminal's own modes (echo, line editing, signals), as curses found them.
    reset_shell_mode();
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

void TerminalBackend::State::SetUpPicture() {
    const char* term = std::getenv("TERM");
    const int colours = tigetnum("colors");
    ColourMode mode = ChooseColourMode(ReadColourEnvironment(term ? term : "", colours));
    TerminalStrings strings = PictureStrings();
    const bool ownColours = mode == ColourMode::Bold8 || mode == ColourMode::Bright16;
    if (ownColours && (strings.setaf.empty() || strings.setab.empty())) mode = ColourMode::Mono;
    writer.emplace(mode, std::move(strings), utf8);
    if (const char* s = Capability("civis")) hideCursor = Unpadded(s);
    if (const char* s = Capability("cnorm")) showCursor = Unpadded(s);
}

void TerminalBackend::State::Draw(const Screen& picture) {
    const ScreenPlacement place = *PlaceScreen(LINES, COLS);
    const bool all = repaintAll || !last.has_value();
    const Cursor& cursor = picture.cursor();
    // A cursor on the row left out is not shown: there is no cell for it.
    const bool visible = cursor.visible && cursor.row <= place.rows;
    std::string out;
    if (!visible && cursorShown) {
        out += hideCursor;
        cursorShown = false;
    }
    out += writer->Update(all ? nullptr : &*last, picture, place.top, place.left, LINES, COLS);
    // A hidden cursor stays wherever the drawing left it.
    if (visible)
        out += writer->MoveTo(place.top + cursor.row - 1,
                              place.left + std::min(cursor.column, kColumns) - 1);
    // Underline for the thin cursor of overwriting, block for the tall one of
    // inserting.
    bool block = cursor.stop - cursor.start >= 2;
    if (blockShape != block) {
        if (shapeCap) {
            out += tparm(shapeCap, block ? 2 : 4);
        } else if (linuxConsole) {
            out += block ? kLinuxCursorBlock : kLinuxCursorUnderline;
        }
        blockShape = block;
    }
    if (visible && !cursorShown) {
        out += showCursor;
        cursorShown = true;
    }
    WriteOut(out);
    last = picture;
    repaintAll = false;
}

void TerminalBackend::Present(const Screen& screen) {
    if (ResizePending()) s_->TakeResize();
    if (!PlaceScreen(LINES, COLS)) {
        // The size message is curses' to draw, on a terminal in its own state.
        std::string release = s_->writer->Release();
        if (s_->cursorShown) release += s_->hideCursor;
        s_->cursorShown = false;
        WriteOut(release);
        s_->WaitUntilLargeEnough();
    }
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
    while (!PlaceScreen(LINES, COLS)) {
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
            if (held.Collect(decoder, Clock::now()) == KeyHold::Collected::Leave)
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
    exitMessage = why;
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
