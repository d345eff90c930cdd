// PRINT of the whole card file through the program's own code, to a file
// and to /dev/null, each paired round by round with `cat` of the same bytes
// to the same place; and a slow printer (a command reading 1 KB a second):
// how long a key waits before PRINT looks at it, and how many cards still
// reach the printer after it. PRINT by the real binary in a terminal is
// tabulon_pty_bench's. Ends with one PASS/FAIL line per budget.
//
//   tabulon_print_bench

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "console/backend.hpp"
#include "console/console.hpp"
#include "ops/operations.hpp"
#include "ops/session.hpp"
#include "paired.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"

extern char** environ;

namespace tabulon::bench {
namespace {

constexpr int kFullFile = kMaxRecordNumber;  // 32767 cards

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(3);
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A card directory with `count` cards and titles, removed at the end.
class CardDir {
  public:
    explicit CardDir(int count) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tabulon-print-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
        path_ = tmpl;
        fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) Fail("open " + path_);
        std::string cards;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            CardRecord card;
            card.SetField(1, "Card " + n);
            card.SetField(2, "Name " + n);
            card.SetField(3, "555-" + n);
            card.SetField(4, n + " Station Road");
            card.SetField(5, "Riverside");
            card.SetField(13, "A note of card " + n);
            cards.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
        }
        WriteFile(File(kRecordFile), cards);
        std::string titles;
        for (int k = 1; k <= kFieldCount; ++k) {
            std::string t = "Title " + std::to_string(k);
            t.resize(kTitleWidth, ' ');
            titles += t;
        }
        WriteFile(File(kTitleFile), titles);
    }
    ~CardDir() {
        close(fd_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    CardDir(const CardDir&) = delete;
    CardDir& operator=(const CardDir&) = delete;

    int fd() const { return fd_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) Fail("write " + path);
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// OK for the printer question; then no key, until `keyAt` (if set), when
// one key is waiting. Draws nothing.
class BenchBackend : public Backend {
  public:
    void Present(const Screen&) override {}
    Keystroke ReadKey(bool wait) override {
        if (wait) return Keystroke::Char(ch::kEnter);
        if (keyAt && !taken && Clock::now() >= *keyAt) {
            taken = Clock::now();
            return Keystroke::Char('x');
        }
        return {};
    }
    void Beep() override {}
    void Alert() override {}

    std::optional<Clock::time_point> keyAt;
    std::optional<Clock::time_point> taken;
};

// One PRINT of the card directory to `target`.
double TimePrint(const CardDir& dir, const std::string& target) {
    BenchBackend backend;
    Console console(backend);
    CardStore store(dir.fd());
    PrinterChannel printer(target);
    Session session{console, store, printer};
    const auto start = Clock::now();
    PrintRecords(session);
    return Seconds(Clock::now() - start);
}

// `cat source` with its output opened as PRINT opens a print file.
double TimeCat(const std::string& source, const std::string& target) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string cat = "cat";
    std::string src = source;
    char* argv[] = {cat.data(), src.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0) Fail("spawn cat");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("cat");
    const double s = Seconds(Clock::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// PRINT and cat to one target, round by round, the target emptied before each.
void PrintBesideCat(Report& report, const CardDir& dir, const std::string& printOut,
                    const char* what, const std::string& target, double budget) {
    const auto empty = [&] {
        if (!target.starts_with("/dev/")) unlink(target.c_str());
    };
    report.Pair(what,
                RunPaired(
                    [&] {
                        empty();
                        return TimePrint(dir, target);
                    },
                    [&] {
                        empty();
                        return TimeCat(printOut, target);
                    }),
                "cat of the bytes", budget);
}

// A slow printer: a command that takes 1 KB a second and notes the time of
// each KB. The key comes after `keyAfter`; the figures are how long PRINT
// took to look at it, and how many bytes the command got after it.
void SlowPrinter(Report& report, const CardDir& dir, std::size_t blockBytes) {
    const std::string log = dir.File("slow.log");
    const std::string command =
        "|while n=$(head -c 1024 | wc -c); [ \"$n\" -gt 0 ]; do "
        "echo \"$(date +%s.%N) $n\" >> '" +
        log + "'; sleep 1; done";
    constexpr const char* kWhat = "slow printer (1 KB a second): key to stop";
    BenchBackend backend;
    Console console(backend);
    CardStore store(dir.fd());
    PrinterChannel printer(command);
    Session session{console, store, printer};
    const auto keyAfter = std::chrono::milliseconds(3500);
    const double keyTime = std::chrono::duration<double>(
                               std::chrono::system_clock::now().time_since_epoch() + keyAfter)
                               .count();
    backend.keyAt = Clock::now() + keyAfter;
    const auto start = Clock::now();
    try {
        PrintRecords(session);
    } catch (const RunError& e) {
        report.Check(kWhat, false,
                     "PRINT failed with error " + std::to_string(e.code()) + " after " +
                         std::to_string(Seconds(Clock::now() - start)) + " s",
                     "1000 ms");
        return;
    }
    if (!backend.taken) {
        report.Check(kWhat, false, "no key was looked for", "1000 ms");
        return;
    }
    // What the command had read by the key's time, and in all.
    std::ifstream in(log);
    double t = 0;
    long n = 0, before = 0, total = 0;
    while (in >> t >> n) {
        total += n;
        if (t <= keyTime) before += n;
    }
    const double waited = Seconds(*backend.taken - *backend.keyAt);
    report.Value(kWhat, waited * 1e3, "ms", 1000);
    char cards[32];
    std::snprintf(cards, sizeof cards, "%.1f cards",
                  static_cast<double>(total - before) / static_cast<double>(blockBytes));
    report.Figure("slow printer: printed after the key", static_cast<double>(total - before),
                  "bytes", cards);
}

}  // namespace
}  // namespace tabulon::bench

int main() {
    using namespace tabulon::bench;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CardDir dir(kFullFile);
    // The print-out itself, for cat to copy.
    const std::string printOut = dir.File("printout.txt");
    TimePrint(dir, printOut);
    struct stat st {};
    if (stat(printOut.c_str(), &st) != 0) Fail("stat print-out");
    std::printf("print-out of %d cards: %lld bytes\n", kFullFile,
                static_cast<long long>(st.st_size));

    Report report;
    PrintBesideCat(report, dir, printOut, "PRINT 32767 cards to a file, in process",
                   dir.File("print.out"), 2);
    PrintBesideCat(report, dir, printOut, "PRINT 32767 cards to /dev/null, in process", "/dev/null",
                   4);

    CardDir small(40);
    const std::string one = small.File("one.txt");
    {
        CardDir single(1);
        TimePrint(single, one);
        struct stat s1 {};
        if (stat(one.c_str(), &s1) != 0) Fail("stat one card");
        SlowPrinter(report, small, static_cast<std::size_t>(s1.st_size));
    }
    return report.failures() == 0 ? 0 : 1;
}
