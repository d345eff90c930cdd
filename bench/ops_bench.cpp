// SORT and FIND through the program's own code in this process, on a
// headless console and a card directory on disk, each paired round by round
// with its floor; first, Google Benchmark figures of the two scans in memory
// alone. The real binary's figures, which the budgets hold, are
// tabulon_pty_bench's; these show what of them is the program's own code.
//
//   tabulon_ops_bench [benchmark flags]
//   tabulon_ops_bench --sort-child DIR   (sorts DIR once; used for peak memory)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_cards.hpp"
#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "floors.hpp"
#include "ops/operations.hpp"
#include "ops/session.hpp"
#include "ops/sort_order.hpp"
#include "paired.hpp"
#include "printing/printer.hpp"
#include "store/card_match.hpp"
#include "store/card_store.hpp"

extern char** environ;

namespace tabulon::bench {
namespace {

constexpr int kFullFile = kMaxRecordNumber;  // 32767 cards
constexpr int kPassModelCards = 2000;

struct Program {
    explicit Program(const CardDir& dir) : store(dir.fd()) {}
    HeadlessBackend backend;
    Console console{backend};
    CardStore store;
    PrinterChannel printer;
    Session session{console, store, printer};
};

// --- The scans in memory alone (Google Benchmark) ---

std::vector<CardRecord> Records(const std::string& file) {
    std::vector<CardRecord> records(file.size() / kRecordSize);
    std::memcpy(records.data(), file.data(), records.size() * kRecordSize);
    return records;
}

void FindInMemory(benchmark::State& state) {
    const std::vector<CardRecord> records = Records(MakeCards(kFullFile, Order::Random));
    const CardSearch search(kNeedle);
    for (auto _ : state) {
        int found = 0;
        for (const CardRecord& r : records) found += search.Matches(r) ? 1 : 0;
        if (found != 1) throw std::runtime_error("the needle was not found once");
        benchmark::DoNotOptimize(found);
    }
}

void SortInMemory(benchmark::State& state) {
    const std::string file = MakeCards(kFullFile, Order::Random);
    std::string copy = file;
    for (auto _ : state) {
        state.PauseTiming();
        copy = file;
        state.ResumeTiming();
        auto* bytes = reinterpret_cast<std::uint8_t*>(copy.data());
        NameOrder order(kFullFile);
        order.Add({bytes, copy.size()});
        PutInOrder({bytes, copy.size()}, order.Places());
    }
}

// --- SORT of the whole file, and its floors ---

double TimeSort(const CardDir& dir, const std::string& cards) {
    dir.Write(kRecordFile, cards);
    dir.Settle();
    const auto start = Clock::now();
    Program program(dir);
    SortRecords(program.session);
    return SecondsSince(start);
}

double TimeReplace(const CardDir& dir, const std::string& cards, Reading reading) {
    dir.Write(kRecordFile, cards);
    dir.Settle();
    const auto start = Clock::now();
    if (!DurableReplace(dir.fd(), kRecordFile, reading)) return -1;
    return SecondsSince(start);
}

// Each pass reads the record file one record at a time and writes the work
// file one record at a time, carrying the greatest name seen so far towards
// the end; then the record file is deleted and the work file renamed over it.
// Passes repeat until one moves nothing.
void SortByPasses(const CardDir& dir) {
    const std::string records = dir.File(kRecordFile);
    const std::string work = dir.File(kWorkFile);
    for (bool moved = true; moved;) {
        moved = false;
        const int in = open(records.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        struct stat st {};
        if (in < 0 || out < 0 || fstat(in, &st) != 0) Fail("pass open");
        const long n = CountRoundedToNearest(st.st_size);
        CardRecord held, current;
        for (long i = 1; i <= n; ++i) {
            current = CardRecord{};
            if (pread(in, current.bytes.data(), kRecordSize, (i - 1) * kRecordSize) < 0)
                Fail("pass read");
            if (i == 1) held = current;
            if (std::memcmp(held.bytes.data() + 25, current.bytes.data() + 25, 25) <= 0) {
                if (i != 1 && pwrite(out, held.bytes.data(), kRecordSize, (i - 2) * kRecordSize) !=
                                  kRecordSize)
                    Fail("pass write");
                held = current;
            } else {
                if (pwrite(out, current.bytes.data(), kRecordSize, (i - 2) * kRecordSize) !=
                    kRecordSize)
                    Fail("pass write");
                moved = true;
            }
        }
        if (n >= 1 &&
            pwrite(out, held.bytes.data(), kRecordSize, (n - 1) * kRecordSize) != kRecordSize)
            Fail("pass write");
        close(in);
        if (close(out) != 0) Fail("pass close");
        if (unlink(records.c_str()) != 0 || rename(work.c_str(), records.c_str()) != 0)
            Fail("pass rename");
    }
}

// --- FIND's scan for a text only the last card holds, and grep over the CSV ---

double TimeFind(const CardDir& dir) {
    const auto start = Clock::now();
    Program program(dir);
    program.backend.Type(std::string(kNeedle) + "<enter>n");
    FindRecord(program.session);
    if (program.backend.keysLeft() != 0) return -1;  // the last card was not found
    return SecondsSince(start);
}

// --- Peak memory of a process that sorts the whole file ---

// The peak resident memory of this process in KiB. Read here rather than
// from the parent's rusage, which would count the parent's own memory.
long OwnPeakKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

int SortChild(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(path);
    HeadlessBackend backend;
    Console console{backend};
    CardStore store(fd);
    PrinterChannel printer;
    Session session{console, store, printer};
    SortRecords(session);
    std::printf("%ld\n", OwnPeakKiB());
    return 0;
}

// Peak memory in KiB of a fresh process that sorts the file of `count` cards.
long PeakMemoryKiB(int count) {
    CardDir dir;
    dir.Write(kRecordFile, MakeCards(count, Order::Reverse));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --sort-child '" + dir.path() + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) Fail("popen");
    long kib = -1;
    if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
    if (pclose(child) != 0) throw std::runtime_error("sorting child failed");
    return kib;
}

}  // namespace
}  // namespace tabulon::bench

int main(int argc, char** argv) {
    using namespace tabulon::bench;
    using tabulon::kRecordFile;
    if (argc == 3 && std::strcmp(argv[1], "--sort-child") == 0) return SortChild(argv[2]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    benchmark::RegisterBenchmark("FindMatchOfEveryCardInMemory", FindInMemory);
    benchmark::RegisterBenchmark("SortOrderAndMovesInMemory", SortInMemory);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");

    Report report;
    CardDir dir;
    const struct {
        const char* what;
        Order order;
    } sorts[] = {{"SORT 32767 cards, random order, in process", Order::Random},
                 {"SORT 32767 cards, reverse order, in process", Order::Reverse},
                 {"SORT 32767 cards, already sorted, in process", Order::Sorted}};
    for (const auto& sort : sorts) {
        const std::string cards = MakeCards(kFullFile, sort.order);
        report.Pair(sort.what,
                    RunPaired([&] { return TimeSort(dir, cards); },
                              [&] { return TimeReplace(dir, cards, Reading::Whole); }),
                    "whole read, durable replace", 0);
    }
    {
        const std::string cards = MakeCards(kFullFile, Order::Random);
        report.Pair("the same in random order",
                    RunPaired([&] { return TimeSort(dir, cards); },
                              [&] { return TimeReplace(dir, cards, Reading::Streamed); }),
                    "streamed durable replace", 0);
    }
    {
        const std::string cards = MakeCards(kPassModelCards, Order::Reverse);
        report.Pair("sort by passes, 2000 cards in reverse order",
                    RunPaired(
                        [&] {
                            dir.Write(kRecordFile, cards);
                            const auto start = Clock::now();
                            SortByPasses(dir);
                            return SecondsSince(start);
                        },
                        [&] { return TimeSort(dir, cards); }, 1),
                    "TABULON's SORT, the same file", 0);
    }
    {
        dir.Write(kRecordFile, MakeCards(kFullFile, Order::Random));
        dir.Write(tabulon::kTitleFile, std::string(tabulon::kTitlesSize, ' '));
        const std::string csv = dir.File("cards.csv");
        if (TimeProcess({TABULON_BINARY, "export"}, csv, dir.path()) < 0) Fail("export");
        // The byte-wise locale: grep's quickest, so the strictest baseline.
        setenv("LC_ALL", "C", 1);
        report.Pair(
            "FIND 32767 cards, match in the last, in process",
            RunPaired([&] { return TimeFind(dir); },
                      [&] {
                          return TimeProcess({"grep", "-c", "-i", "-F", kNeedle, csv}, "/dev/null");
                      }),
            "grep -c -i -F over the CSV export", 0);
    }
    const long idle = PeakMemoryKiB(0);
    const long sorting = PeakMemoryKiB(kFullFile);
    report.Figure("peak memory of a process sorting 32767 cards", static_cast<double>(sorting),
                  "KiB",
                  "a process sorting no card: " + std::to_string(idle) + " KiB; the file " +
                      std::to_string(kFullFile * tabulon::kRecordSize / 1024) + " KiB");
    return report.failures() == 0 ? 0 : 1;
}
