// check: the card files read and reported on, one line each, without
// changing anything. Status 0 when all is well, 1 when something needs
// attention.

#include <fcntl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/counted.hpp"
#include "cli/file_replacer.hpp"
#include "cli/output.hpp"
#include "cli/read_only_file.hpp"
#include "store/card_store.hpp"
#include "store/directory_lock.hpp"

namespace tabulon::cli {
namespace {

struct Report {
    std::vector<std::string> lines;
    int problems = 0;

    void Fine(const std::string& line) { lines.push_back(line); }
    void Problem(const std::string& line) {
        lines.push_back(line);
        ++problems;
    }
};

std::string Bytes(std::int64_t n) {
    return Counted(n, "byte", "bytes");
}

// The size of a card file, or nullopt when it is missing or unreadable
// (which the report then says).
std::optional<std::int64_t> SizeOf(const char* name, Report& report) {
    try {
        ReadOnlyFile file(AT_FDCWD, PosixFileSystem(), name);
        if (!file.exists()) return std::nullopt;
        // A file that cannot be read is no use to any operation; its ends
        // show whether it can be, the size comes from the file system.
        file.ReadEnds();
        return file.size();
    } catch (const CommandFailure& f) {
        report.Problem(f.message);
        return -1;
    }
}

// Returns the number of whole cards, or -1 when the file could not be read.
int CheckRecords(Report& report) {
    const auto size = SizeOf(kRecordFile, report);
    const std::string name = kRecordFile;
    if (!size) {
        report.Fine(name + ": missing, so no cards yet");
        return 0;
    }
    if (*size < 0) return -1;
    const int whole = CountRoundedDown(*size);
    const int counted = CountRoundedToNearest(*size);
    const std::int64_t partial = *size % kRecordSize;
    if (partial == 0) {
        report.Fine(name + ": " + Cards(whole));
    } else if (counted > whole) {
        report.Problem(name + ": " + Cards(whole) + " and a partial last card of " +
                       Bytes(partial) + ", shown as card " + std::to_string(counted) +
                       " with its missing bytes as code 0");
    } else {
        report.Problem(name + ": " + Cards(whole) + " and a partial last card of " +
                       Bytes(partial) + ", too short to be shown");
    }
    if (counted > kMaxRecordNumber)
        report.Problem(name + ": more than " + std::to_string(kMaxRecordNumber) +
                       " cards, which cannot all be numbered");
    return whole;
}

void CheckCounter(Report& report, int cards) {
    const std::string name = kCounterFile;
    const auto size = SizeOf(kCounterFile, report);
    if (!size) {
        if (cards == 0)
            report.Fine(name + ": missing, counted as 0 while there are no cards");
        else
            report.Problem(name + ": missing beside " + Cards(cards) + "; ADD cannot store");
        return;
    }
    if (*size < 0) return;
    CardStore store(AT_FDCWD);
    int counter = 0;
    try {
        store.OpenTextForReading(Slot::Second, kCounterFile);
        counter = store.ReadCounter(Slot::Second);
        store.Close(Slot::Second);
    } catch (const RunError& e) {
        if (e.code() == code::kInputPastEnd)
            report.Problem(name + ": empty, not a number");
        else if (e.code() == code::kTypeMismatch || e.code() == code::kOverflow)
            report.Problem(name + ": not a card number");
        else
            report.Problem(name + ": cannot be read");
        return;
    }
    if (cards < 0) {
        report.Fine(name + ": " + std::to_string(counter));
    } else if (counter == cards) {
        report.Fine(name + ": " + std::to_string(counter) + ", equal to the cards");
    } else if (counter < cards) {
        report.Problem(name + ": " + std::to_string(counter) + ", behind the " + Cards(cards) +
                       " (ADD adds after the last card)");
    } else {
        report.Problem(name + ": " + std::to_string(counter) + ", ahead of the " + Cards(cards) +
                       " (ADD refuses to store)");
    }
}

void CheckTitles(Report& report) {
    const std::string name = kTitleFile;
    const auto size = SizeOf(kTitleFile, report);
    if (!size) {
        report.Fine(name + ": missing, so no titles yet");
    } else if (*size == 0) {
        report.Fine(name + ": empty, so no titles yet");
    } else if (*size == kTitlesSize) {
        report.Fine(name + ": " + Bytes(*size) + ", the thirteen titles");
    } else if (*size > 0) {
        report.Problem(name + ": " + Bytes(*size) + ", not the " + Bytes(kTitlesSize) +
                       " of the thirteen titles");
    }
}

// Work files are gone when the operation that wrote them has ended; beside
// a running TABULON they may be its own, at work.
void CheckWorkFiles(Report& report, bool& inUse) {
    struct Work {
        std::string name;
        const char* article;
        const char* by;  // the operation that writes it
    };
    const Work works[] = {
        {kWorkFile, "a", "SORT"},
        {WorkFileFor(kRecordFile), "an", "import"},
        {WorkFileFor(kCounterFile), "a", "counter update"},
        {WorkFileFor(kTitleFile), "an", "import"},
    };
    bool lookedAgain = false;
    for (const auto& [name, article, by] : works) {
        const auto size = SizeOf(name.c_str(), report);
        if (!size || *size < 0) continue;
        // One that started after the first look may be at work by now.
        if (!inUse && !lookedAgain) inUse = DirectoryLockedByAnother(AT_FDCWD);
        lookedAgain = true;
        const std::string what = name + ": a work file of " + Bytes(*size);
        if (inUse)
            report.Fine(what + ", of " + article + " " + by +
                        " under way or left by an interrupted one");
        else
            report.Problem(what + " left by an interrupted " + by);
    }
}

}  // namespace

int RunCheck(const Arguments&) {
    Report report;
    // Looked at without waiting for the lock or keeping it, so that check
    // works beside the full-screen program.
    bool inUse = DirectoryLockedByAnother(AT_FDCWD);
    const int cards = CheckRecords(report);
    CheckCounter(report, cards);
    CheckTitles(report);
    CheckWorkFiles(report, inUse);
    if (inUse)
        report.lines.insert(report.lines.begin(),
                            "another TABULON is using the card files in this directory");
    if (report.problems == 0)
        report.Fine("the card files are in order");
    else
        report.Fine(std::to_string(report.problems) +
                    (report.problems == 1 ? " thing needs" : " things need") + " attention");

    std::string out;
    for (const std::string& line : report.lines) out += line + "\n";
    Output output;
    if (const int status = output.Flush(out); status != 0) return status;
    return report.problems == 0 ? 0 : 1;
}

const Command kCheckCommand{
    "check", "", "the card files' health, a report and status", {}, false, nullptr, RunCheck};

}  // namespace tabulon::cli
