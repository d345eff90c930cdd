/*
 * Couples a child process on a pseudo-terminal with libvterm, which turns the child's output into
 * a picture that tests can query. Pump is where output is read: it records the bytes and feeds
 * them to libvterm, whose callbacks write replies back to the child and update the cursor and
 * screen flags. WaitFor, Settle and WaitForExit drive Pump, so the picture and flags move on only
 * while one of them runs. Two facts end the work: eof_, when no more output can come, and status_,
 * set once the child has been reaped.
 */
#include "e2e/pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "base/utf8.hpp"

namespace tabulon::test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// libvterm takes plain function pointers, so these are static and get their PtyTerminal back
// through `user`, the `this` registered in the constructor.
struct PtyCallbacks {
    // The program's questions to the terminal (device attributes, cursor
    // position) get libvterm's answers.
    static void Answer(const char* bytes, std::size_t length, void* user) {
        auto* t = static_cast<PtyTerminal*>(user);
        // A write may take only part of the bytes, so the rest is sent in further rounds. On an
        // error other than EINTR the remainder is dropped, as happens after Hangup has set master_
        // to -1.
        while (length > 0) {
            ssize_t n = write(t->master_, bytes, length);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                return;
            }
            bytes += n;
            length -= static_cast<std::size_t>(n);
        }
    }

    static int SetProperty(VTermProp prop, VTermValue* value, void* user) {
        auto* t = static_cast<PtyTerminal*>(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE:
                t->cursorVisible_ = value->boolean != 0;
                break;
            case VTERM_PROP_ALTSCREEN:
                t->altScreen_ = value->boolean != 0;
                break;
            case VTERM_PROP_CURSORSHAPE:
                t->cursorShape_ = value->number;
                break;
            default:
                break;
        }
        // Nonzero accepts the change; on 0 libvterm would not store the new value in its own
        // state.
        return 1;
    }
};

namespace {

// The slots are positional, and the fourth is the one for property changes. libvterm keeps the
// pointer, so the table must outlive each terminal.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, PtyCallbacks::SetProperty, nullptr, nullptr, nullptr, nullptr,
};

// The default flag sits beside the colour's type, so it is tested first: a default colour would
// otherwise come out as an index or as -2.
int ColourIndex(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;  // a 24-bit colour
}

// Red 0x12, green 0x34, blue 0x56 give 0x123456. A default colour stored as RGB gives its value
// too, so the index of -2 is what marks a 24-bit colour.
int ColourRgb(const VTermColor& c) {
    if (!VTERM_COLOR_IS_RGB(&c)) return -1;
    return (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

// Exit code 3 stays 3, and death by SIGTERM (15) gives 143, the same as a program that itself
// exits with 143.
int StatusFrom(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

PtyTerminal::PtyTerminal(const Options& options) : rows_(options.rows), cols_(options.cols) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, PtyCallbacks::Answer, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    // Without this libvterm refuses the switch to the alternate screen, and altScreen_ would never
    // become true.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    std::vector<std::string> argv = options.argv;
    if (argv.empty()) argv.push_back(TABULON_BINARY);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    // The size is passed here so that the child's first look at its window already finds it.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // _exit leaves the test runner's exit handlers and buffered output, copied by the fork,
        // alone. The codes 126 and 127 reach the test through WaitForExit.
        if (chdir(options.dir.c_str()) != 0) _exit(126);
        setenv("TERM", options.term.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        // The binary is built with the sanitizers; its leaks are not this test's business.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // The window size must come from the terminal, as it would for a user.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        unsetenv("ESCDELAY");
        // The colours follow what the test says of its terminal, not the one
        // the tests run in.
        for (const char* name :
             {"COLORTERM", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "TABULON_COLOURS"})
            unsetenv(name);
        // Applied last, so a test can override the settings above, such as LC_ALL. putenv keeps
        // the pointer itself, which stays valid up to execv.
        for (const auto& e : options.env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // A program started later must not inherit this descriptor: its copy would keep the terminal
    // open after Hangup closes ours.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyTerminal::~PtyTerminal() {
    // Once status_ is set the pid has been reaped and may belong to another process, so it must
    // not be signalled.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int raw = 0;
        while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
}

void PtyTerminal::Send(std::string_view bytes) {
    PtyCallbacks::Answer(bytes.data(), bytes.size(), this);
}

bool PtyTerminal::Pump(milliseconds timeout) {
    if (eof_) return false;
    pollfd p{master_, POLLIN, 0};
    int n = poll(&p, 1, static_cast<int>(timeout.count()));
    // A timeout and an interrupted poll look alike to callers, which go by their own deadlines.
    if (n <= 0) return false;
    char buf[65536];
    ssize_t got = read(master_, buf, sizeof buf);
    if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        eof_ = true;  // EIO: every copy of the terminal's other side is closed
        return false;
    }
    bytes_ += static_cast<std::size_t>(got);
    output_.append(buf, static_cast<std::size_t>(got));
    // This can call Answer and SetProperty before it returns. A sequence split between two reads
    // is completed by the next one.
    vterm_input_write(vt_, buf, static_cast<std::size_t>(got));
    vterm_screen_flush_damage(screen_);
    return true;
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Checked before the time, so even a zero timeout tests the condition once.
        if (done()) return true;
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (eof_) {
            // Nothing more will come; give a last chance to a check on the exit.
            if (!status_) WaitForExit(left);
            return done();
        }
        Pump(std::min(left, milliseconds(50)));
    }
}

bool PtyTerminal::WaitForText(int row, int col, std::string_view text, milliseconds timeout) {
    // The cell count of a UTF-8 text: its bytes that start a character.
    int cells = 0;
    // "▒" is E2 96 92; masked with 0xC0 these give C0, 80, 80, so it counts as one cell. The text
    // must hold only characters one cell wide.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++cells;
    return WaitFor([&] { return Text(row, col, cells) == text; }, timeout);
}

void PtyTerminal::Settle(milliseconds quiet, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && Pump(quiet)) {
    }
}

std::string PtyTerminal::Text(int row, int col, int length) const {
    std::string out;
    // Clipped at the right edge: on 80 columns, length 10 from column 75 gives 6 characters.
    for (int c = col; c < col + length && c <= cols_; ++c) AppendUtf8(out, CellAt(row, c).ch);
    return out;
}

bool PtyTerminal::Contains(std::string_view text) const {
    // Rows are searched one at a time, so a text that wraps onto the next row is not found.
    for (int r = 1; r <= rows_; ++r)
        if (Row(r).find(text) != std::string::npos) return true;
    return false;
}

TermCell PtyTerminal::CellAt(int row, int col) const {
    VTermScreenCell cell{};
    TermCell out;
    // Outside the screen the result is a blank in default colours, not an error.
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return out;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    out.fg = ColourIndex(cell.fg, true);
    out.bg = ColourIndex(cell.bg, false);
    out.fgRgb = ColourRgb(cell.fg);
    out.bgRgb = ColourRgb(cell.bg);
    out.bold = cell.attrs.bold;
    out.blink = cell.attrs.blink;
    out.reverse = cell.attrs.reverse;
    return out;
}

void PtyTerminal::Resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    vterm_screen_flush_damage(screen_);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The kernel raises SIGWINCH here. The redraw is parsed by a later Pump, when the picture
    // already has the new size.
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::Signal(int sig) {
    if (pid_ > 0 && !status_) kill(pid_, sig);
}

void PtyTerminal::Hangup() {
    if (master_ >= 0) close(master_);
    // Keeps the destructor from closing the descriptor twice; eof_ keeps Pump from polling it.
    master_ = -1;
    eof_ = true;
}

std::optional<int> PtyTerminal::WaitForExit(milliseconds timeout) {
    // A child can be reaped only once, so later calls return the stored status.
    if (status_) return status_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Read the last output first, so the picture is the final one.
        while (Pump(milliseconds(0))) {
        }
        int raw = 0;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = StatusFrom(raw);
            // Output written just before the exit may still be queued; it is read until 20 ms
            // bring nothing.
            while (Pump(milliseconds(20))) {
            }
            return status_;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        // After the end of output Pump returns at once, and without the sleep this loop would
        // spin.
        if (!Pump(milliseconds(20)) && eof_) std::this_thread::sleep_for(milliseconds(5));
    }
}

int PtyTerminal::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int PtyTerminal::cursorCol() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

TermCell PtyTerminal::pen() const {
    // The pen lives in libvterm's state layer, not in the screen's cells. Each query fills the
    // member of `value` that suits its attribute, so it is read before the next.
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue value{};
    TermCell out;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    out.fg = ColourIndex(value.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    out.bg = ColourIndex(value.color, false);
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
    out.bold = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    out.blink = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
    out.reverse = value.boolean != 0;
    return out;
}

}  // namespace tabulon::test
