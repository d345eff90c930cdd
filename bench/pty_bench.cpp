// The real binary in a pseudo-terminal of 80x25: the bytes it sends for the
// first picture and for single keys, the CPU it uses while waiting for a
// key, the time to its first complete picture and its peak memory while it
// sorts, and what keys typed while the terminal is too small cost. Ends with
// one PASS/FAIL line per budget.
//
//   tabulon_pty_bench [path to tabulon]

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "store/card_record.hpp"

namespace tabulon::bench {
namespace {

using Clock = std::chrono::steady_clock;

const char* gBinary = TABULON_BINARY;

// Keys as xterm sends them with the keypad in application mode.
constexpr const char* kDown = "\x1bOB";
constexpr const char* kEnd = "\x1bOF";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kEnter = "\r";

constexpr int kQuietMs = 300;  // no output for this long: the picture is complete

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(3);
}

// A card directory with `count` cards, a counter and titles.
class CardDir {
  public:
    explicit CardDir(int count) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tabulon-pty-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
        path_ = tmpl;
        std::string cards;
        for (int i = 0; i < count; ++i) {
            CardRecord card;
            const std::string n = std::to_string(count - i);
            card.SetField(1, "Card " + n);
            card.SetField(2, "Name " + n);
            for (int f = 3; f <= kFieldCount; ++f) card.SetField(f, "Value " + n);
            cards.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
        }
        std::ofstream(path_ + "/zapis.dat", std::ios::binary) << cards;
        std::ofstream(path_ + "/data.idx", std::ios::binary) << " " << count << " \r\n";
        std::string titles;
        for (int i = 1; i <= kFieldCount; ++i) titles += Fit("Title " + std::to_string(i), 14);
        std::ofstream(path_ + "/setdata.dat", std::ios::binary) << titles;
    }
    ~CardDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    CardDir(const CardDir&) = delete;
    CardDir& operator=(const CardDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class PtyChild {
  public:
    // extraEnv: "NAME=value" settings on top of TERM=xterm-256color.
    explicit PtyChild(const CardDir& dir, const std::vector<std::string>& extraEnv = {},
                      int rows = 25) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = 80;
        start_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) Fail("forkpty");
        if (pid_ == 0) {
            if (chdir(dir.path().c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            for (const char* name : {"COLORTERM", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION",
                                     "TABULON_COLOURS"})
                unsetenv(name);
            for (const std::string& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
            execl(gBinary, gBinary, static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyChild() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    int master() const { return master_; }

    // Reads whatever is there now; false at end of output.
    bool ReadAvailable() {
        char buf[65536];
        for (;;) {
            const ssize_t got = read(master_, buf, sizeof buf);
            if (got > 0) {
                output_.append(buf, static_cast<std::size_t>(got));
                last_ = Clock::now();
                continue;
            }
            return got < 0 && (errno == EAGAIN || errno == EINTR);
        }
    }

    // Everything sent until the program has been quiet for quietMs.
    std::string Drain(int quietMs = kQuietMs) {
        output_.clear();
        for (;;) {
            struct pollfd p {
                master_, POLLIN, 0
            };
            if (poll(&p, 1, quietMs) <= 0) break;
            if (!ReadAvailable()) break;
        }
        return output_;
    }

    void Send(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            Fail("write to terminal");
    }
    // Sends many bytes, reading the program's output meanwhile so that
    // neither side waits for the other.
    void SendAll(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            struct pollfd p {
                master_, POLLIN | POLLOUT, 0
            };
            if (poll(&p, 1, 5000) <= 0) Fail("the terminal stopped taking keys");
            if (p.revents & POLLIN) ReadAvailable();
            if (!(p.revents & POLLOUT)) continue;
            const std::size_t n = std::min<std::size_t>(65536, bytes.size() - at);
            const ssize_t put = write(master_, bytes.data() + at, n);
            if (put > 0) {
                at += static_cast<std::size_t>(put);
            } else if (errno != EAGAIN && errno != EINTR) {
                Fail("write to terminal");
            }
        }
    }

    // A new window size; the terminal sends the program SIGWINCH.
    void Resize(int rows, int cols) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        if (ioctl(master_, TIOCSWINSZ, &size) != 0) Fail("TIOCSWINSZ");
    }

    // Resident memory now, in KiB.
    long ResidentKiB() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

    // Sends each key, waiting for the program to be quiet after each; what
    // the program sent in answer to them all.
    std::string Keys(const std::vector<std::string>& keys) {
        std::string all;
        for (const std::string& k : keys) {
            Send(k);
            all += Drain();
        }
        return all;
    }

    double SecondsToLastOutput() const {
        return std::chrono::duration<double>(last_ - start_).count();
    }

    // User plus system CPU seconds so far.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    bool Alive() const { return kill(pid_, 0) == 0; }

    // Ends the program and returns its peak resident memory in KiB.
    long Finish() {
        kill(pid_, SIGTERM);
        struct rusage usage {};
        int status = 0;
        for (int i = 0; i < 50; ++i) {
            Drain(20);
            if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
                reaped_ = true;
                return usage.ru_maxrss;
            }
        }
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &usage);
        reaped_ = true;
        return usage.ru_maxrss;
    }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
    std::string output_;
};

int gFailures = 0;

// least: the smallest believable value (a picture of no bytes was never drawn).
void Budget(const char* what, double value, const char* unit, double limit, double least = 0) {
    const bool ok = value >= least && value <= limit;
    if (!ok) ++gFailures;
    std::printf("%-44s %10.3f %-5s budget %g %-5s %s\n", what, value, unit, limit, unit,
                ok ? "PASS" : "FAIL");
}

void Figure(const char* what, double value, const char* unit) {
    std::printf("%-44s %10.3f %-5s (figure)\n", what, value, unit);
}

// A key wait to hold for the idle measurement, and the keys that reach it.
struct Wait {
    const char* name;
    std::vector<std::string> keys;
    const char* marker;  // a text the screen shows there, as proof of arrival
};

}  // namespace
}  // namespace tabulon::bench

int main(int argc, char** argv) {
    using namespace tabulon::bench;
    // Absolute, as the program is started in its card directory.
    static std::string binary = std::filesystem::absolute(argc > 1 ? argv[1] : gBinary).string();
    gBinary = binary.c_str();
    signal(SIGPIPE, SIG_IGN);

    // First picture, one highlight move, one page of the browse list.
    {
        CardDir dir(1000);
        PtyChild child(dir);
        const std::string paint = child.Drain();
        const double startSeconds = child.SecondsToLastOutput();
        if (paint.find("FIND RECORD") == std::string::npos)
            std::printf("warning: the first picture shows no menu\n");
        child.Send(kDown);
        const std::string move = child.Drain();
        child.Keys({kDown, kEnter});
        child.Send(kPgDn);
        const std::string page = child.Drain();
        child.Finish();

        Budget("first full paint of the main screen", static_cast<double>(paint.size()), "bytes",
               6656, 1);
        Budget("one move of the menu highlight", static_cast<double>(move.size()), "bytes", 100, 1);
        Figure("PgDn in a full browse list", static_cast<double>(page.size()), "bytes");
        Figure("start to the first complete picture", startSeconds * 1e3, "ms");
    }

    // The same on a terminal that takes 24-bit colour.
    {
        CardDir dir(10);
        PtyChild child(dir, {"COLORTERM=truecolor"});
        const std::string paint = child.Drain();
        if (paint.find("38;2;") == std::string::npos)
            std::printf("warning: the first picture has no 24-bit colour\n");
        child.Send(kDown);
        const std::string move = child.Drain();
        child.Finish();
        Budget("first full paint, 24-bit colour", static_cast<double>(paint.size()), "bytes", 10239,
               1);
        Budget("one move of the menu highlight, 24-bit", static_cast<double>(move.size()), "bytes",
               149, 1);
    }

    // Idle CPU at every key wait, all waits held at the same time.
    {
        const std::vector<Wait> waits{
            {"main menu", {}, "RECORD"},
            {"find prompt", {kEnter}, "search"},
            {"form (ADD RECORD)", {kDown, kEnter}, "Title"},
            {"browse list", {kDown, kDown, kEnter}, "ACCEPT"},
            {"record view", {kDown, kDown, kEnter, kEnter}, "EDIT"},
            {"help", {kEnd, "\x1bOA", kEnter}, "Note"},
            {"message box (QUIT)", {kEnd, kEnter}, "Exit?"},
        };
        std::vector<std::unique_ptr<CardDir>> dirs;
        std::vector<std::unique_ptr<PtyChild>> children;
        std::vector<bool> arrived;
        for (const Wait& w : waits) {
            dirs.push_back(std::make_unique<CardDir>(100));
            children.push_back(std::make_unique<PtyChild>(*dirs.back()));
            std::string shown = children.back()->Drain();
            if (!w.keys.empty()) shown = children.back()->Keys(w.keys);
            arrived.push_back(shown.find(w.marker) != std::string::npos);
        }
        std::vector<double> before;
        for (auto& c : children) before.push_back(c->CpuSeconds());
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            std::vector<struct pollfd> fds;
            for (auto& c : children) fds.push_back({c->master(), POLLIN, 0});
            poll(fds.data(), fds.size(), 200);
            for (std::size_t i = 0; i < children.size(); ++i)
                if (fds[i].revents) children[i]->ReadAvailable();
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            const double used =
                children[i]->Alive() && arrived[i] ? children[i]->CpuSeconds() - before[i] : -1;
            if (!arrived[i]) std::printf("warning: %s was not reached\n", waits[i].name);
            const std::string what = std::string("CPU over 10 s idle: ") + waits[i].name;
            Budget(what.c_str(), used, "s", 0.05);
            children[i]->Finish();
        }
    }

    // Peak memory: the program sorting 32767 cards, beside one that only starts.
    {
        CardDir idleDir(32767);
        PtyChild idle(idleDir);
        idle.Drain();
        const long idleKiB = idle.Finish();

        CardDir dir(32767);
        PtyChild child(dir);
        child.Drain();
        child.Keys({kDown, kDown, kDown});
        const auto started = Clock::now();
        child.Send(kEnter);
        child.Drain();
        const double sortMs =
            std::chrono::duration<double, std::milli>(Clock::now() - started).count() - kQuietMs;
        const long sortKiB = child.Finish();
        Figure("peak memory sorting 32767 cards", static_cast<double>(sortKiB), "KiB");
        Figure("peak memory at the main menu", static_cast<double>(idleKiB), "KiB");
        Figure("SORT of 32767 cards in the terminal", sortMs, "ms");
    }
    // 16 MiB of keys typed while the terminal is one row short of the 24 it
    // needs: the program holds only the first few thousand, so its memory
    // stays flat and the held keys are done with soon after the terminal grows.
    {
        CardDir dir(100);
        PtyChild child(dir, {}, 23);
        child.Drain();
        const long before = child.ResidentKiB();
        child.SendAll(std::string(16 << 20, 'x'));  // x means nothing at the menu
        child.Drain();
        const double cpu = child.CpuSeconds();
        child.Resize(24, 80);
        child.Drain(2000);  // a window long enough to see a replay that goes on
        const double replay = child.CpuSeconds() - cpu;
        const long peak = child.Finish();
        Budget("memory growth, 16 MiB typed while too small", static_cast<double>(peak - before),
               "KiB", 2048);
        Budget("CPU after the resize for the held keys", replay, "s", 0.5);
    }
    return gFailures == 0 ? 0 : 1;
}
