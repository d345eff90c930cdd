#pragma once
// Paired measurements for the benchmarks: a piece of work and its baseline
// timed in turn, round by round, so that a change in the machine's load
// (other builds, the disk's write-back) falls on both sides alike. Each
// round's own ratio is kept; a budget holds the median of those ratios, shown
// with their spread, never a ratio of medians taken at different times.
//
// Every line a benchmark program prints goes through a Report, which also
// adds the line's row to the table that bench/run writes into the README
// (the file named by TABULON_BENCH_TABLE, when it is set). With
// TABULON_BENCH_ROUNDS set, each pair's rounds are printed too.

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tabulon::bench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// Runs argv (searched on PATH) in `dir` with its standard output opened on
// `out` with `outFlags`: the seconds from the spawn to its exit, or -1 when
// it could not start or did not exit with 0. A floor, or the program, as a
// whole process.
double TimeProcess(const std::vector<std::string>& argv, const std::string& out,
                   const std::string& dir = ".", int outFlags = O_WRONLY | O_CREAT | O_TRUNC);

// One side of a pair: prepares what it needs untimed, then returns the
// seconds its work took, or a negative number when the work failed.
using Side = std::function<double()>;

inline constexpr int kRounds = 11;

struct Rounds {
    std::vector<double> work;  // seconds, round by round
    std::vector<double> baseline;
    std::vector<double> ratios;  // each round's work / baseline
    bool failed = false;         // a side failed in some round
};

// `rounds` rounds of both sides; which side goes first alternates from round
// to round, so that neither always runs in the other's wake.
Rounds RunPaired(const Side& work, const Side& baseline, int rounds = kRounds);

struct Spread {
    double median = 0;
    double q1 = 0;  // the quartiles
    double q3 = 0;
    double min = 0;
    double max = 0;
};
Spread SpreadOf(std::vector<double> values);

class Report {
  public:
    Report();

    // A paired budget: the median ratio at most `budget` times the baseline
    // (budget 0: a figure, no budget).
    void Pair(const std::string& what, const Rounds& r, const std::string& baseline, double budget);
    // A single value that must lie within [least, limit].
    void Value(const std::string& what, double value, const std::string& unit, double limit,
               double least = 0);
    // A figure with no budget; `beside` says what it stands beside, if anything.
    void Figure(const std::string& what, double value, const std::string& unit,
                const std::string& beside = "");
    // A budget that is not a number: held or not, with what was seen.
    void Check(const std::string& what, bool held, const std::string& seen,
               const std::string& budget);

    int failures() const { return failures_; }

  private:
    void Row(const std::string& what, const std::string& figure, const std::string& baseline,
             const std::string& ratio, const std::string& budget);

    std::string table_;  // the table file, empty for none
    int failures_ = 0;
};

}  // namespace tabulon::bench
