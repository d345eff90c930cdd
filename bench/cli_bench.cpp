// The command line on 32767 cards, each beside its baseline in the same run:
// export against iconv of the record file from code page 437 to UTF-8, and
// import into an empty directory against iconv of the same CSV to code page
// 437 into a file that is then synced and renamed. Times are the best of
// several runs; peak memory is each program's own. Ends with one PASS/FAIL
// line per budget.
//   cli_bench TABULON-BINARY

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCards = 32767;
constexpr int kRuns = 7;

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs argv with stdin from /dev/null and stdout to `out`, in `dir`.
Run Execute(const std::vector<std::string>& argv, const std::string& out,
            const std::string& dir = ".") {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakKiB = usage.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// The best time of kRuns, each after prepare(); the largest peak memory.
template <class Prepare>
Run Best(const std::vector<std::string>& argv, const std::string& out, const std::string& dir,
         Prepare prepare) {
    Run best;
    best.seconds = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const Run r = Execute(argv, out, dir);
        if (r.status != 0) return r;
        best.seconds = std::min(best.seconds, r.seconds);
        best.peakKiB = std::max(best.peakKiB, r.peakKiB);
        best.status = 0;
    }
    return best;
}

// Cards like an address list: every field used, a few letters beyond ASCII
// that both TABULON and iconv map, some values quoted.
std::string MakeCsv() {
    std::string csv =
        "Forename,Name,Phone,Street,Town,County,Country,E-mail,Company,Age,"
        "Postcode,Notes,Remarks\r\n";
    for (int i = 0; i < kCards; ++i) {
        const std::string n = std::to_string(i);
        csv += "Jos\xC3\xA9 " + n + ",M\xC3\xBCller-" + n + ",0113 496 " + n + ",\"" + n +
               " High Street, Flat 2\",Leeds,West Yorkshire,England,person" + n +
               "@example.org,Cards & Co,42,LS1 " + n + ",\xC2\xA3" + n +
               " owed,\"A longer note about card " + n + ", \"\"quoted\"\"\"\r\n";
    }
    return csv;
}

int gFailures = 0;

void Compare(const char* what, const Run& work, const char* baselineName, const Run& baseline,
             double budget) {
    if (work.status != 0 || baseline.status != 0) {
        std::printf("%-36s not measured (status %d, baseline %d)   FAIL\n", what, work.status,
                    baseline.status);
        ++gFailures;
        return;
    }
    const double ratio = work.seconds / baseline.seconds;
    const bool ok = ratio <= budget;
    if (!ok) ++gFailures;
    std::printf("%-36s %8.2f ms   %-22s %8.2f ms   ratio %5.2f   budget %.1fx  %s\n", what,
                work.seconds * 1e3, baselineName, baseline.seconds * 1e3, ratio, budget,
                ok ? "PASS" : "FAIL");
}

void Memory(const char* what, const Run& work, const char* baselineName, const Run& baseline) {
    std::printf("%-36s %8ld KiB  %-22s %8ld KiB  (figure)\n", what, work.peakKiB, baselineName,
                baseline.peakKiB);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cli_bench TABULON-BINARY\n");
        return 2;
    }
    const std::string tabulon = fs::absolute(argv[1]);
    char tmpl[] = "/tmp/tabulon-cli-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const fs::path root = tmpl;
    const std::string csv = root / "cards.csv";
    const std::string cards = root / "cards";
    const std::string work = root / "work";
    std::ofstream(csv, std::ios::binary) << MakeCsv();
    fs::create_directory(cards);
    fs::create_directory(work);

    // import: into an empty directory each time.
    const Run import = Best({tabulon, "import", csv}, "/dev/null", cards, [&] {
        for (const char* f : {"zapis.dat", "data.idx", "setdata.dat"})
            fs::remove(fs::path(cards) / f);
    });
    const Run importBase =
        Best({"sh", "-c",
              "iconv -f UTF-8 -t CP437 \"$0\" >out.tmp && sync out.tmp && mv out.tmp out", csv},
             "/dev/null", work, [&] { fs::remove(fs::path(work) / "out"); });

    // export: the record file import made.
    const std::string records = fs::path(cards) / "zapis.dat";
    const bool made = fs::exists(records) && fs::file_size(records) == 283ull * kCards;
    const Run exportRun = Best({tabulon, "export"}, "/dev/null", cards, [] {});
    const Run exportBase =
        Best({"iconv", "-f", "CP437", "-t", "UTF-8", records}, "/dev/null", cards, [] {});

    if (!made) {
        std::printf("import did not make a record file of %d cards   FAIL\n", kCards);
        ++gFailures;
    }
    Compare("export of 32767 cards", exportRun, "iconv CP437 to UTF-8", exportBase, 1.5);
    Compare("import of 32767 rows", import, "iconv, sync, rename", importBase, 2.0);
    Memory("export peak memory", exportRun, "iconv", exportBase);
    Memory("import peak memory", import, "iconv", importBase);
    fs::remove_all(root);
    return gFailures == 0 ? 0 : 1;
}
