// The real binary in a pseudo-terminal of 80x25, as a user meets it: the
// bytes of the first picture on several terminal types and of single keys,
// the CPU it uses while waiting for a key, its memory, what keys typed while
// the terminal is too small cost; and SORT, FIND, PRINT and the start-up,
// each timed from the key (or the start) to the program's last byte of
// output, paired round by round with its floor run as a whole process.
//
//   tabulon_pty_bench [path to tabulon [part...]]
// The parts, all of them when none is named: paint startup sort find print
// idle memory.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
#include <thread>
#include <vector>

#include "bench_cards.hpp"
#include "paired.hpp"

extern char** environ;

namespace tabulon::bench {
namespace {

const char* gBinary = TABULON_BINARY;

// Keys as xterm sends them with the keypad in application mode.
constexpr const char* kDown = "\x1bOB";
constexpr const char* kEnd = "\x1bOF";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kEnter = "\r";

constexpr int kQuietMs = 300;  // no output for this long: the picture is complete
constexpr int kFullFile = 32767;

class PtyChild {
  public:
    // extraEnv: "NAME=value" settings on top of TERM=xterm-256color; argv:
    // the program to run instead of TABULON.
    explicit PtyChild(const std::string& dir, const std::vector<std::string>& extraEnv = {},
                      int rows = 25, const std::vector<std::string>& argv = {}) {
        struct winsize size {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = 80;
        std::vector<std::string> args = argv.empty() ? std::vector<std::string>{gBinary} : argv;
        start_ = Clock::now();
        last_ = start_;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) Fail("forkpty");
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            for (const char* name : {"COLORTERM", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION",
                                     "TABULON_COLOURS", "TABULON_PRINTER"})
                unsetenv(name);
            for (const std::string& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> a;
            for (std::string& s : args) a.push_back(s.data());
            a.push_back(nullptr);
            execvp(a[0], a.data());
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
    // Sends a key and returns the seconds from then to the last byte of the
    // program's answer, which is kept in `answer`.
    double TimeKey(const std::string& key, std::string& answer) {
        const auto sent = Clock::now();
        last_ = sent;
        Send(key);
        answer = Drain();
        return std::chrono::duration<double>(last_ - sent).count();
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

    // Resident memory now (VmRSS) or at its peak (VmHWM), in KiB: the
    // program's own, since its exec (a rusage would count the memory of
    // this process the child was forked from).
    long MemoryKiB(const char* field = "VmRSS:") const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
        return -1;
    }

    // Sends each key, waiting for the program to be quiet after each; what
    // the program sent in answer to them all.
    std::string Keys(const std::vector<std::string>& keys, int quietMs = kQuietMs) {
        std::string all;
        for (const std::string& k : keys) {
            Send(k);
            all += Drain(quietMs);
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
        const long peak = MemoryKiB("VmHWM:");
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 50; ++i) {
            Drain(20);
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return peak;
            }
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return peak;
    }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
    std::string output_;
};

// Whether terminfo gives the terminal type `rep`, repeat the last character.
bool HasRep(const char* term) {
    const std::string command = std::string("infocmp -1 ") + term + " 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    bool has = false;
    char line[512];
    while (std::fgets(line, sizeof line, p))
        if (std::strncmp(line, "\trep=", 5) == 0) has = true;
    pclose(p);
    return has;
}

// A key wait to hold for the idle measurement, and the keys that reach it.
struct Wait {
    const char* name;
    std::vector<std::string> keys;
    const char* marker;  // a text the screen shows there, as proof of arrival
};

// --- Bytes sent ---

void FirstPictures(Report& report) {
    {
        CardDir dir(1000);
        PtyChild child(dir.path());
        const std::string paint = child.Drain();
        if (paint.find("FIND RECORD") == std::string::npos)
            std::printf("warning: the first picture shows no menu\n");
        child.Send(kDown);
        const std::string move = child.Drain();
        child.Keys({kDown, kEnter});
        child.Send(kPgDn);
        const std::string page = child.Drain();
        child.Finish();
        report.Value("one move of the menu highlight", static_cast<double>(move.size()), "bytes",
                     86, 1);
        report.Figure("PgDn in a full browse list", static_cast<double>(page.size()), "bytes");
        std::ofstream(dir.File("paint.bin"), std::ios::binary) << paint;
    }
    {
        CardDir dir(10);
        PtyChild child(dir.path(), {"COLORTERM=truecolor"});
        const std::string paint = child.Drain();
        if (paint.find("38;2;") == std::string::npos)
            std::printf("warning: the first picture has no 24-bit colour\n");
        child.Send(kDown);
        const std::string move = child.Drain();
        child.Finish();
        report.Value("one move of the menu highlight, 24-bit colour",
                     static_cast<double>(move.size()), "bytes", 149, 1);
    }
    // The first picture on each terminal type: 1.5 KiB where terminfo has
    // `rep` to send a run of one character, 6.2 KiB where it has not.
    const struct {
        const char* what;
        const char* term;
        const char* colourterm;
    } types[] = {
        {"first full paint, xterm-256color", "xterm-256color", nullptr},
        {"first full paint, 24-bit colour (COLORTERM=truecolor)", "xterm-256color", "truecolor"},
        {"first full paint, xterm", "xterm", nullptr},
        {"first full paint, screen", "screen", nullptr},
        {"first full paint, the Linux console (linux)", "linux", nullptr},
    };
    for (const auto& t : types) {
        CardDir dir(10);
        std::vector<std::string> env{std::string("TERM=") + t.term};
        if (t.colourterm) env.push_back(std::string("COLORTERM=") + t.colourterm);
        PtyChild child(dir.path(), env);
        const std::string paint = child.Drain();
        child.Finish();
        const bool rep = HasRep(t.term);
        report.Value(std::string(t.what) + (rep ? " (has rep)" : " (no rep)"),
                     static_cast<double>(paint.size()), "bytes", rep ? 1536 : 6348, 1);
    }
}

// --- Idle CPU, memory ---

void IdleCpu(Report& report) {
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
        children.push_back(std::make_unique<PtyChild>(dirs.back()->path()));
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
        report.Value(std::string("CPU over 10 s idle: ") + waits[i].name, used, "s", 0.05);
        children[i]->Finish();
    }
}

void Memory(Report& report) {
    // Peak memory: the program sorting 32767 cards, beside one that only starts.
    {
        CardDir idleDir(kFullFile);
        PtyChild idle(idleDir.path());
        idle.Drain();
        const long idleKiB = idle.Finish();

        CardDir dir(kFullFile);
        PtyChild child(dir.path());
        child.Drain();
        child.Keys({kDown, kDown, kDown});
        child.Keys({kEnter});
        const long sortKiB = child.Finish();
        report.Figure("peak memory sorting 32767 cards", static_cast<double>(sortKiB), "KiB",
                      "at the main menu alone: " + std::to_string(idleKiB) + " KiB");
    }
    // 16 MiB of keys typed while the terminal is one row short of the 24 it
    // needs: the program holds only the first few thousand, so its memory
    // stays flat and the held keys are done with soon after the terminal grows.
    {
        CardDir dir(100);
        PtyChild child(dir.path(), {}, 23);
        child.Drain();
        const long before = child.MemoryKiB();
        child.SendAll(std::string(16 << 20, 'x'));  // x means nothing at the menu
        child.Drain();
        const double cpu = child.CpuSeconds();
        child.Resize(24, 80);
        child.Drain(2000);  // a window long enough to see a replay that goes on
        const double replay = child.CpuSeconds() - cpu;
        const long peak = child.Finish();
        report.Value("memory growth, 16 MiB typed while too small",
                     static_cast<double>(peak - before), "KiB", 2048);
        report.Value("CPU after the resize for the held keys", replay, "s", 0.5);
    }
}

// --- The work as the user meets it, beside its floor as a whole process ---

// Start to the first complete picture, beside `cat` of the same bytes.
void StartUp(Report& report) {
    CardDir dir(1000);
    std::string paint;
    {
        PtyChild child(dir.path());
        paint = child.Drain();
        child.Finish();
    }
    const std::string bytes = dir.File("paint.bin");
    std::ofstream(bytes, std::ios::binary) << paint;
    const auto program = [&] {
        PtyChild child(dir.path());
        child.Drain();
        const double s = child.SecondsToLastOutput();
        child.Finish();
        return s;
    };
    const auto painter = [&] {
        PtyChild child(dir.path(), {}, 25, {"cat", bytes});
        child.Drain();
        return child.SecondsToLastOutput();
    };
    report.Pair("start to the first complete picture", RunPaired(program, painter),
                "cat of that picture in the terminal", 0);
}

// SORT of 32767 cards in random order: the program from the key to its
// picture after the sort, beside the floor process on the same file.
void Sort(Report& report) {
    CardDir dir(kFullFile, Order::Random);
    const std::string cards = MakeCards(kFullFile, Order::Random);
    const std::string first = MakeCards(kFullFile, Order::Sorted).substr(0, 283);
    // Each side starts from the record file freshly written; for the second
    // pair also after a pause as long as a user's at the menu. Memory freed a
    // moment ago (by the round before) is quicker to get again than memory
    // freed seconds ago, which a virtual machine may have given back to its
    // host meanwhile; and after a pause one large write() to a new file was
    // seen to take up to 100 ms more than its pieces would, so the whole
    // read's floor is taken without one.
    bool pause = false;
    const auto fresh = [&] {
        dir.Remove("temp.dat");
        dir.Write("zapis.dat", cards);
        dir.Settle();
        if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    };
    const auto sorted = [&] {
        std::ifstream in(dir.File("zapis.dat"), std::ios::binary);
        std::string head(283, '\0');
        in.read(head.data(), 283);
        return in && head == first;
    };
    const auto program = [&] {
        PtyChild child(dir.path());
        child.Drain();
        child.Keys({kDown, kDown, kDown}, 100);
        fresh();
        std::string answer;
        const double s = child.TimeKey(kEnter, answer);
        child.Finish();
        return sorted() ? s : -1;
    };
    const auto floor = [&](const char* how) {
        fresh();
        return TimeProcess({TABULON_FLOOR, how, dir.path(), "zapis.dat"}, "/dev/null");
    };
    report.Pair("SORT 32767 cards in random order, in the terminal",
                RunPaired(program, [&] { return floor("replace-whole"); }),
                "whole read into fresh memory, durable replace", 1.0);
    pause = true;
    report.Pair("the same after 2.5 s at the menu",
                RunPaired(program, [&] { return floor("replace-streamed"); }),
                "streamed durable replace, after 2.5 s too", 0);
}

// FIND of a text only the last card holds: from the Enter after the text
// to the card shown, beside grep over the same cards as CSV lines.
void Find(Report& report) {
    CardDir dir(kFullFile, Order::Random);
    const std::string csv = dir.File("cards.csv");
    if (TimeProcess({gBinary, "export"}, csv, dir.path()) < 0) Fail("tabulon export");
    const auto program = [&] {
        PtyChild child(dir.path());
        child.Drain();
        child.Keys({kEnter, kNeedle}, 100);
        std::string answer;
        const double s = child.TimeKey(kEnter, answer);
        child.Finish();
        return answer.find("Find next match") != std::string::npos ? s : -1;
    };
    // The byte-wise locale: grep's quickest, so the strictest floor.
    const auto floor = [&] {
        return TimeProcess({"env", "LC_ALL=C", "grep", "-c", "-i", "-F", kNeedle, csv},
                           "/dev/null");
    };
    report.Pair("FIND 32767 cards, match in the last, in the terminal", RunPaired(program, floor),
                "grep -c -i -F over the CSV export", 1.2);
}

// PRINT of 32767 cards to a file: from the OK to the last byte in the file,
// beside cat of the same print-out to the same place.
void Print(Report& report) {
    CardDir dir(kFullFile, Order::Random);
    const std::string target = dir.File("print.out");
    // Runs PRINT once; the seconds until the file holds `bytes` (with none
    // given, until it has stopped growing for half a second), or -1 when it
    // never did.
    const auto print = [&](long long bytes) {
        unlink(target.c_str());
        PtyChild child(dir.path(), {"TABULON_PRINTER=" + target});
        child.Drain();
        child.Keys({kDown, kDown, kDown, kDown}, 100);
        child.Keys({kEnter});
        const auto start = Clock::now();
        child.Send(kEnter);  // the printer is ready
        long long seen = -1;
        auto still = Clock::now();
        for (;;) {
            child.Drain(1);
            struct stat st {};
            const long long size = stat(target.c_str(), &st) == 0 ? st.st_size : -1;
            if (bytes > 0 && size >= bytes) break;
            if (bytes <= 0 && size > 0 && size != seen) {
                seen = size;
                still = Clock::now();
            } else if (bytes <= 0 && size > 0 && SecondsSince(still) > 0.5) {
                break;
            }
            if (SecondsSince(start) > 30) return -1.0;
        }
        const double s = SecondsSince(start);
        child.Finish();
        return s;
    };
    if (print(0) < 0) Fail("PRINT to a file");
    const std::string printOut = dir.File("printout.txt");
    std::filesystem::rename(target, printOut);
    const long long bytes = static_cast<long long>(std::filesystem::file_size(printOut));
    report.Pair(
        "PRINT 32767 cards to a file, in the terminal",
        RunPaired(
            [&] { return print(bytes); },
            [&] {
                unlink(target.c_str());
                return TimeProcess({"cat", printOut}, target, ".", O_WRONLY | O_CREAT | O_APPEND);
            }),
        "cat of the print-out to a file", 0);
}

}  // namespace
}  // namespace tabulon::bench

int main(int argc, char** argv) {
    using namespace tabulon::bench;
    // Absolute, as the program is started in its card directory.
    static std::string binary = std::filesystem::absolute(argc > 1 ? argv[1] : gBinary).string();
    gBinary = binary.c_str();
    signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const std::vector<std::string> named(argv + std::min(argc, 2), argv + argc);
    const auto wanted = [&](const char* part) {
        return named.empty() || std::find(named.begin(), named.end(), part) != named.end();
    };
    Report report;
    if (wanted("paint")) FirstPictures(report);
    if (wanted("startup")) StartUp(report);
    if (wanted("sort")) Sort(report);
    if (wanted("find")) Find(report);
    if (wanted("print")) Print(report);
    if (wanted("idle")) IdleCpu(report);
    if (wanted("memory")) Memory(report);
    return report.failures() == 0 ? 0 : 1;
}
