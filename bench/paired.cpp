/*
 * Times a piece of work against a baseline and reports how they compare. RunPaired calls the two
 * sides in turn, each returning its seconds or a negative number on failure, and keeps the ratio
 * of each good round. Report::Pair condenses those rounds with SpreadOf, prints one line and
 * judges the median ratio against the budget. Missed budgets and failed checks add to failures_,
 * from which the benchmark programs take their exit status, and Row copies results to a table file
 * if one is named.
 */
#include "paired.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tabulon::bench {
namespace {

// The value at fraction f of the sorted values, between neighbours.
double At(const std::vector<double>& sorted, double f) {
    // The values must be sorted and not empty, as size() - 1 would wrap. With 31 values and f =
    // 0.25 the place is 7.5, halfway between the values at index 7 and 8.
    const double place = f * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(place));
    // Held at the last index, which f = 1 would otherwise step past.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double part = place - static_cast<double>(below);
    return sorted[below] * (1 - part) + sorted[above] * part;
}

// Three significant figures, as the table shows them.
std::string Number(double v) {
    char buf[32];
    const double a = std::fabs(v);
    const bool whole = v == std::round(v);
    // 123.4 gives "123", 12.34 "12.3", 1.234 "1.23" and a whole 5 just "5". Below 1 there are
    // always three decimals, so 0.0123 gives "0.012" and zero "0.000".
    const int decimals = a >= 100 || (whole && a >= 1) ? 0 : a >= 10 ? 1 : a >= 1 ? 2 : 3;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Ms(double seconds) {
    return Number(seconds * 1e3) + " ms";
}

std::string Times(double budget) {
    char buf[32];
    // %g drops trailing zeros: 1.5 gives "1.5x" and 2.0 gives "2x".
    std::snprintf(buf, sizeof buf, "%gx", budget);
    return buf;
}

// Table cells hold no tab or line end; the vertical bar is escaped for markdown.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Row separates its columns by tabs and ends a row with a line end, so either one inside a
        // cell would break the table.
        if (c == '\t' || c == '\n') {
            out += ' ';
        } else if (c == '|') {
            out += "\\|";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimeProcess(const std::vector<std::string>& argv, const std::string& out,
                   const std::string& dir, int outFlags) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: the output is opened before the change of directory, so
    // a relative `out` is resolved from the caller's directory, not from `dir`.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), outFlags, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // Started after the arguments and actions are ready, so the figure covers the spawn, the run
    // and the wait.
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A program ended by a signal or with a nonzero status has no valid time.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return SecondsSince(start);
}

Rounds RunPaired(const Side& work, const Side& baseline, int rounds) {
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        double w = 0;
        double b = 0;
        // The sides swap places each round so that neither always gains from running second, for
        // instance on caches the other has warmed.
        if (i % 2 == 0) {
            w = work();
            b = baseline();
        } else {
            b = baseline();
            w = work();
        }
        // A baseline of zero is refused as well, being the divisor. The remaining rounds still
        // run, but the flag stays set and Pair then reports the whole pair as not measured.
        if (w < 0 || b <= 0) {
            r.failed = true;
            continue;
        }
        // The three vectors grow together, so one index means the same round in each; Pair's
        // listing of rounds relies on it.
        r.work.push_back(w);
        r.baseline.push_back(b);
        r.ratios.push_back(w / b);
    }
    return r;
}

// Sorts its own copy, leaving the caller's values in round order. No values gives a default
// Spread.
Spread SpreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.median = At(values, 0.5);
    s.q1 = At(values, 0.25);
    s.q3 = At(values, 0.75);
    s.min = values.front();
    s.max = values.back();
    return s;
}

Report::Report() {
    if (const char* t = std::getenv("TABULON_BENCH_TABLE")) table_ = t;
}

void Report::Row(const std::string& what, const std::string& figure, const std::string& baseline,
                 const std::string& ratio, const std::string& budget) {
    if (table_.empty()) return;
    // Appending lets several programs fill one table in turn. If the file can't be opened the row
    // is dropped and the run goes on.
    std::FILE* f = std::fopen(table_.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s\t%s\t%s\t%s\t%s\n", Cell(what).c_str(), Cell(figure).c_str(),
                 Cell(baseline).c_str(), Cell(ratio).c_str(), Cell(budget).c_str());
    std::fclose(f);
}

void Report::Pair(const std::string& what, const Rounds& r, const std::string& baseline,
                  double budget) {
    // A budget of zero or less means a plain figure: no PASS or FAIL, and no effect on failures_.
    const bool counts = budget > 0;
    if (r.failed || r.ratios.empty()) {
        std::printf("%-48s not measured: a side failed%s\n", what.c_str(), counts ? "   FAIL" : "");
        if (counts) ++failures_;
        Row(what, "not measured", baseline, "", counts ? Times(budget) + ": FAIL" : "figure");
        // Flushed so that the line shows before the next long measurement, even when stdout is a
        // pipe.
        std::fflush(stdout);
        return;
    }
    if (std::getenv("TABULON_BENCH_ROUNDS")) {
        std::printf("  rounds of %s (ms, work/baseline):", what.c_str());
        for (std::size_t i = 0; i < r.ratios.size(); ++i)
            std::printf(" %.1f/%.1f", r.work[i] * 1e3, r.baseline[i] * 1e3);
        std::printf("\n");
    }
    // The median of the per-round ratios, not the ratio of the medians. Work of 10, 20, 30 ms
    // against 10, 10, 30 ms gives ratios 1, 2, 1 and a median of 1, while the medians 20 and 10
    // would give 2.
    const Spread ratio = SpreadOf(r.ratios);
    const Spread w = SpreadOf(r.work);
    const Spread b = SpreadOf(r.baseline);
    const bool within = ratio.median <= budget;
    std::printf(
        "%-48s %9.2f ms   %-34s %9.2f ms   ratio %5.2f (quartiles %.2f-%.2f, range %.2f-%.2f, %zu "
        "rounds)",
        what.c_str(), w.median * 1e3, baseline.c_str(), b.median * 1e3, ratio.median, ratio.q1,
        ratio.q3, ratio.min, ratio.max, r.ratios.size());
    std::string verdict = "figure";
    if (!counts) {
        std::printf("   (figure)\n");
    } else {
        std::printf("   budget %s  %s\n", Times(budget).c_str(), within ? "PASS" : "FAIL");
        if (!within) ++failures_;
        verdict = Times(budget) + ": " + (within ? "PASS" : "FAIL");
    }
    Row(what, Ms(w.median), baseline + ": " + Ms(b.median),
        Number(ratio.median) + " (" + Number(ratio.q1) + "–" + Number(ratio.q3) + ")", verdict);
    std::fflush(stdout);
}

void Report::Value(const std::string& what, double value, const std::string& unit, double limit,
                   double least) {
    // Both bounds are inclusive. The printed line names the limit alone, so a FAIL on a value
    // under the limit means it fell below `least`.
    const bool ok = value >= least && value <= limit;
    if (!ok) ++failures_;
    std::printf("%-48s %10.3f %-5s budget %g %-5s %s\n", what.c_str(), value, unit.c_str(), limit,
                unit.c_str(), ok ? "PASS" : "FAIL");
    Row(what, Number(value) + " " + unit, "", "",
        Number(limit) + " " + unit + ": " + (ok ? "PASS" : "FAIL"));
    std::fflush(stdout);
}

void Report::Figure(const std::string& what, double value, const std::string& unit,
                    const std::string& beside) {
    std::printf("%-48s %10.3f %-5s %s%s(figure)\n", what.c_str(), value, unit.c_str(),
                beside.c_str(), beside.empty() ? "" : "   ");
    // The text beside the figure goes in the baseline column; failures_ is left alone.
    Row(what, Number(value) + " " + unit, beside, "", "figure");
    std::fflush(stdout);
}

void Report::Check(const std::string& what, bool held, const std::string& seen,
                   const std::string& budget) {
    // The caller has already decided the outcome; `seen` and `budget` are only text to show.
    if (!held) ++failures_;
    std::printf("%-48s %s   budget %s  %s\n", what.c_str(), seen.c_str(), budget.c_str(),
                held ? "PASS" : "FAIL");
    Row(what, seen, "", "", budget + ": " + (held ? "PASS" : "FAIL"));
    std::fflush(stdout);
}

}  // namespace tabulon::bench
