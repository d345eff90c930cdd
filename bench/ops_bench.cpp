// SORT and FIND measured through the program's own code on a headless
// console and a card directory on disk, each beside a baseline measured in
// the same run; ends with one PASS/FAIL line per budget.
//
//   tabulon_ops_bench [benchmark flags]
//   tabulon_ops_bench --sort-child DIR   (sorts DIR once; used for peak memory)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "ops/operations.hpp"
#include "ops/session.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"

namespace tabulon::bench {
namespace {

constexpr int kFullFile = kMaxRecordNumber;  // 32767 cards
constexpr int kPassModelCards = 2000;
// Held by the last card only, in its twelfth field.
constexpr const char* kNeedle = "QUOKKA-LAST";

[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(3);
}

class BenchDir {
  public:
    BenchDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tabulon-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
        path_ = tmpl;
        fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) Fail("open " + path_);
    }
    ~BenchDir() {
        close(fd_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

    int fd() const { return fd_; }
    std::string File(const char* name) const { return path_ + "/" + name; }

    // The whole file, synced, so that no write-back of it is left to be timed.
    void Write(const char* name, const std::string& bytes) const {
        const int fd = openat(fd_, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) Fail(std::string("create ") + name);
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            Fail(std::string("write ") + name);
        if (fsync(fd) != 0 || close(fd) != 0) Fail(std::string("sync ") + name);
    }
    void Remove(const char* name) const { unlinkat(fd_, name, 0); }
    // Write-back still pending on the disk (from earlier benchmarks or other
    // work on the machine) is done before the timing starts, so it falls on
    // no figure or baseline.
    void Settle() const { syncfs(fd_); }

  private:
    std::string path_;
    int fd_ = -1;
};

enum class Order { Reverse, Random, Sorted };

// count cards whose names are distinct and whose order in the file is `order`.
std::string MakeCards(int count, Order order) {
    std::vector<int> keys(count);
    std::iota(keys.begin(), keys.end(), 0);
    if (order == Order::Reverse) std::reverse(keys.begin(), keys.end());
    if (order == Order::Random) std::shuffle(keys.begin(), keys.end(), std::mt19937(20240611));
    std::string file;
    file.reserve(static_cast<std::size_t>(count) * kRecordSize);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(keys[i]);
        CardRecord card;
        card.SetField(1, "Card " + n);
        card.SetField(2, "Name " + std::string(5 - std::min<std::size_t>(5, n.size()), '0') + n);
        card.SetField(3, "555-" + n);
        card.SetField(4, n + " Station Road");
        card.SetField(5, "Riverside");
        card.SetField(6, "County " + std::to_string(keys[i] % 40));
        card.SetField(7, "Member");
        card.SetField(8, "Office " + n);
        card.SetField(9, "Works department");
        card.SetField(10, std::to_string(keys[i] % 1000));
        card.SetField(11, "19" + std::to_string(50 + keys[i] % 50));
        card.SetField(12, i == count - 1 ? kNeedle : "Regular");
        card.SetField(13, "A note that FIND never searches " + n);
        file.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    }
    return file;
}

struct Program {
    explicit Program(const BenchDir& dir) : store(dir.fd()) {}
    HeadlessBackend backend;
    Console console{backend};
    CardStore store;
    PrinterChannel printer;
    Session session{console, store, printer};
};

// --- SORT of the whole file, and its baseline: a copy synced to disk ---

void SortWhole(benchmark::State& state, Order order, int count) {
    BenchDir dir;
    const std::string cards = MakeCards(count, order);
    for (auto _ : state) {
        state.PauseTiming();
        dir.Write(kRecordFile, cards);
        dir.Settle();
        state.ResumeTiming();
        Program program(dir);
        SortRecords(program.session);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * cards.size());
}

// How the copy goes to the disk: in one write, all of it at the sync; or as
// the store writes long files, a MiB at a time with the write-back of each
// started at once (sync_file_range), the rest at the sync.
enum class WriteBack { AtTheSync, HeadStart };

// The record file read whole into `buffer` and written to `copy`, synced.
void CopyWithItsSync(const BenchDir& dir, std::string& buffer, const char* copy,
                     WriteBack how = WriteBack::AtTheSync) {
    const int in = openat(dir.fd(), kRecordFile, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || fstat(in, &st) != 0) Fail("open source");
    if (read(in, buffer.data(), st.st_size) != st.st_size) Fail("read source");
    close(in);
    const int out = openat(dir.fd(), copy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) Fail("create copy");
    const off_t piece = how == WriteBack::HeadStart ? off_t{1} << 20 : st.st_size;
    for (off_t at = 0; at < st.st_size; at += piece) {
        const off_t n = std::min<off_t>(piece, st.st_size - at);
        if (pwrite(out, buffer.data() + at, n, at) != n) Fail("write copy");
        if (how == WriteBack::HeadStart) sync_file_range(out, at, n, SYNC_FILE_RANGE_WRITE);
    }
    if (fsync(out) != 0 || close(out) != 0) Fail("sync copy");
}

void CopyWithSync(benchmark::State& state) {
    BenchDir dir;
    const std::string cards = MakeCards(kFullFile, Order::Random);
    dir.Write(kRecordFile, cards);
    std::string buffer(cards.size(), '\0');
    for (auto _ : state) {
        state.PauseTiming();
        dir.Remove("copy.dat");
        dir.Settle();
        state.ResumeTiming();
        CopyWithItsSync(dir, buffer, "copy.dat");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * cards.size());
}

// The fair limit for a sort that never loses a card: the same bytes read and
// written as a new file beside the old one, synced, renamed over it, and the
// directory synced, so that the new name survives a crash too. Each time it
// starts, as SortWhole does, from the record file freshly written.
void DurableReplace(benchmark::State& state, WriteBack how) {
    BenchDir dir;
    const std::string cards = MakeCards(kFullFile, Order::Random);
    std::string buffer(cards.size(), '\0');
    for (auto _ : state) {
        state.PauseTiming();
        dir.Write(kRecordFile, cards);
        dir.Settle();
        state.ResumeTiming();
        CopyWithItsSync(dir, buffer, "replace.dat", how);
        if (renameat(dir.fd(), "replace.dat", dir.fd(), kRecordFile) != 0) Fail("rename copy");
        if (fsync(dir.fd()) != 0) Fail("sync directory");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * cards.size());
}

// --- The sort as a series of passes through the work file, for comparison ---

// Each pass reads the record file one record at a time and writes the work
// file one record at a time, carrying the greatest name seen so far towards
// the end; then the record file is deleted and the work file renamed over it.
// Passes repeat until one moves nothing.
void SortByPasses(const BenchDir& dir) {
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

void SortPassModel(benchmark::State& state) {
    BenchDir dir;
    const std::string cards = MakeCards(kPassModelCards, Order::Reverse);
    for (auto _ : state) {
        state.PauseTiming();
        dir.Write(kRecordFile, cards);
        state.ResumeTiming();
        SortByPasses(dir);
    }
}

// --- FIND's scan for a text only the last card holds, and grep over the file ---

void FindLast(benchmark::State& state) {
    BenchDir dir;
    dir.Write(kRecordFile, MakeCards(kFullFile, Order::Random));
    dir.Write(kTitleFile, std::string(kTitlesSize, ' '));
    for (auto _ : state) {
        Program program(dir);
        program.backend.Type(std::string(kNeedle) + "<enter>n");
        FindRecord(program.session);
        if (program.backend.keysLeft() != 0)
            throw std::runtime_error("the last card was not found");
    }
}

void GrepFile(benchmark::State& state) {
    BenchDir dir;
    dir.Write(kRecordFile, MakeCards(kFullFile, Order::Random));
    const std::string path = dir.File(kRecordFile);
    // The byte-wise locale: the quickest grep, so the strictest baseline.
    std::vector<std::string> envText{"LC_ALL=C", "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argText{"grep", "-c", "-i", "-F", kNeedle, path};
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), env.data()) != 0)
            Fail("spawn grep");
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("grep did not find the text");
    }
    posix_spawn_file_actions_destroy(&actions);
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
    BenchDir dir;
    dir.Write(kRecordFile, MakeCards(count, Order::Reverse));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --sort-child '" + dir.File(".") + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) Fail("popen");
    long kib = -1;
    if (std::fscanf(child, "%ld", &kib) != 1) kib = -1;
    if (pclose(child) != 0) throw std::runtime_error("sorting child failed");
    return kib;
}

// --- Results ---

class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate || !seconds_.count(name))
                seconds_[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Get(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? -1 : it->second;
    }

  private:
    std::map<std::string, double> seconds_;
};

int Compare(const Collector& c, const char* what, const std::string& work,
            const std::string& baseline, const char* baselineName, double budget) {
    const double w = c.Get(work), b = c.Get(baseline);
    if (w < 0 || b < 0) {
        std::printf("%-44s not measured%s\n", what, budget > 0 ? "   FAIL" : "");
        return budget > 0 ? 1 : 0;
    }
    const double ratio = w / b;
    const bool ok = budget <= 0 || ratio <= budget;
    std::printf("%-44s %9.2f ms   %-16s %9.2f ms   ratio %6.2f", what, w * 1e3, baselineName,
                b * 1e3, ratio);
    if (budget > 0)
        std::printf("   budget %gx  %s\n", budget, ok ? "PASS" : "FAIL");
    else
        std::printf("   (figure)\n");
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace tabulon::bench

int main(int argc, char** argv) {
    using namespace tabulon::bench;
    if (argc == 3 && std::strcmp(argv[1], "--sort-child") == 0) return SortChild(argv[2]);

    const int reps = 5;
    benchmark::RegisterBenchmark("SortReverse", SortWhole, Order::Reverse, kFullFile)
        ->Repetitions(reps)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("SortRandom", SortWhole, Order::Random, kFullFile)
        ->Repetitions(reps)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("SortSorted", SortWhole, Order::Sorted, kFullFile)
        ->Repetitions(reps)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("CopyWithSync", CopyWithSync)->Repetitions(reps)->MinTime(0.2);
    benchmark::RegisterBenchmark("DurableReplace", DurableReplace, WriteBack::AtTheSync)
        ->Repetitions(reps)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("DurableReplaceHeadStart", DurableReplace, WriteBack::HeadStart)
        ->Repetitions(reps)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("SortReverse2000", SortWhole, Order::Reverse, kPassModelCards)
        ->Repetitions(reps)
        ->MinTime(0.2);
    benchmark::RegisterBenchmark("SortPassModel2000", SortPassModel)->Iterations(1);
    benchmark::RegisterBenchmark("FindLast", FindLast)->Repetitions(reps)->MinTime(0.2);
    benchmark::RegisterBenchmark("GrepFile", GrepFile)->Repetitions(reps)->MinTime(0.2);

    // The repetitions of every figure and its baseline are run in a random
    // order among each other, so that a change in the machine's load (other
    // builds, the disk's write-back) falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n");
    int failures = 0;
    // A sort that can never lose a card can be no faster than a durable
    // replace of the same bytes; the same replace with the write-back head
    // start the store gives long writes shows what is left of the sort's own
    // work; the plain copy shows what the syncs cost.
    const struct {
        const char* what;
        const char* run;
    } sorts[] = {{"SORT 32767 cards, reverse order", "SortReverse"},
                 {"SORT 32767 cards, random order", "SortRandom"},
                 {"SORT 32767 cards, already sorted", "SortSorted"}};
    for (const auto& sort : sorts) {
        failures +=
            Compare(collector, sort.what, sort.run, "DurableReplace", "durable replace", 1.2);
        Compare(collector, sort.what, sort.run, "DurableReplaceHeadStart", "replace, head start",
                0);
        Compare(collector, sort.what, sort.run, "CopyWithSync", "copy+fsync", 0);
    }
    Compare(collector, "sort by passes, 2000 cards reverse", "SortPassModel2000", "SortReverse2000",
            "TABULON SORT", 0);
    failures += Compare(collector, "FIND scan, 32767 cards, match in last", "FindLast", "GrepFile",
                        "grep -c -i -F", 2);

    const long idle = PeakMemoryKiB(0);
    const long sorting = PeakMemoryKiB(kFullFile);
    std::printf("%-44s %9ld KiB  (a process sorting no card: %ld KiB; file %d KiB)   (figure)\n",
                "peak memory sorting 32767 cards", sorting, idle,
                kFullFile * tabulon::kRecordSize / 1024);
    return failures == 0 ? 0 : 1;
}
