// The command line on 32767 cards, each paired round by round with its floor
// as a whole process: export to a file against `cat` of the record file to
// the same place, and import into an empty directory against the CSV read
// and written with its sync (dd conv=fsync), with budgets of 1.5x and 2x.
// Peak memory is each program's own.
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

#include "paired.hpp"

namespace {

namespace fs = std::filesystem;
using tabulon::bench::Clock;
using tabulon::bench::Report;
using tabulon::bench::RunPaired;

constexpr int kCards = 32767;
// A whole process of a few milliseconds varies from round to round with the
// machine's state (by up to 2x on a virtual machine); this many rounds hold
// the median ratio steady from one run to the next.
constexpr int kRounds = 31;

struct Run {
    double seconds = -1;  // -1 when the program failed
    long peakKiB = 0;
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
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakKiB = usage.ru_maxrss;
    return r;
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

    Report report;
    long importKiB = 0, floorKiB = 0, exportKiB = 0, catKiB = 0;
    const auto keep = [](long& peak, const Run& r) {
        peak = std::max(peak, r.peakKiB);
        return r.seconds;
    };
    const std::string records = fs::path(cards) / "zapis.dat";
    // import: into an empty directory each time.
    report.Pair(
        "import of a 32767-row CSV",
        RunPaired(
            [&] {
                for (const char* f : {"zapis.dat", "data.idx", "setdata.dat"})
                    fs::remove(fs::path(cards) / f);
                return keep(importKiB, Execute({tabulon, "import", csv}, "/dev/null", cards));
            },
            [&] {
                fs::remove(fs::path(work) / "out");
                return keep(floorKiB, Execute({"dd", "if=" + csv, "of=out", "bs=1M", "conv=fsync",
                                               "status=none"},
                                              "/dev/null", work));
            },
            kRounds),
        "the CSV read and written, synced (dd)", 2.0);
    const bool made = fs::exists(records) && fs::file_size(records) == 283ull * kCards;
    if (!made)
        report.Check("import of a 32767-row CSV", false, "no record file of 32767 cards",
                     "the whole file");

    // export: the record file import made, to a file beside it.
    const std::string exported = fs::path(work) / "export.out";
    report.Pair("export of 32767 cards to a file",
                RunPaired(
                    [&] {
                        fs::remove(exported);
                        return keep(exportKiB, Execute({tabulon, "export"}, exported, cards));
                    },
                    [&] {
                        fs::remove(exported);
                        return keep(catKiB, Execute({"cat", records}, exported, cards));
                    },
                    kRounds),
                "cat of the record file to a file", 1.5);
    report.Figure("peak memory of import", static_cast<double>(importKiB), "KiB",
                  "dd: " + std::to_string(floorKiB) + " KiB");
    report.Figure("peak memory of export", static_cast<double>(exportKiB), "KiB",
                  "cat: " + std::to_string(catKiB) + " KiB");
    fs::remove_all(root);
    return report.failures() == 0 ? 0 : 1;
}
