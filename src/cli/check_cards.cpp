/*
 * Judges the card files of one directory against each other and prints a line for each finding.
 * The facts are gathered once; then the checks of records, counter, titles and work files add to
 * one shared Report. The records go first because the counter is judged against the number of
 * cards they return. Another TABULON at work turns leftover work files from problems into plain
 * remarks. The lines go out together at the end, and the number of problems decides the exit
 * status.
 */
#include "cli/check_cards.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/counted.hpp"
#include "store/append_plan.hpp"
#include "store/card_store.hpp"
#include "store/directory_facts.hpp"
#include "store/directory_lock.hpp"
#include "store/file_look.hpp"

namespace tabulon::cli {
namespace {

// The findings in the order they are printed. A line added by Fine leaves the exit status alone;
// one added by Problem makes it 1, so whatever needs attention must go through Problem.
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

// The size of a card file, nullopt when it is missing, or -1 when it could
// not be read, which the report then says.
std::optional<std::int64_t> SizeOf(const FileLook& look, Report& report) {
    if (look.missing()) return std::nullopt;
    if (look.failed()) {
        report.Problem(LookProblem(look));
        return -1;
    }
    return look.size;
}

// Returns the number of whole cards, or -1 when the file could not be read.
int CheckRecords(const DirectoryFacts& facts, Report& report) {
    const auto size = SizeOf(facts.recordFile, report);
    const std::string name = kRecordFile;
    if (!size) {
        report.Fine(name + ": missing, so no cards yet");
        return 0;
    }
    // SizeOf has already reported the failure. The -1 tells CheckCounter that there is no number
    // of cards to compare with.
    if (*size < 0) return -1;
    const RecordCount& cards = facts.cards;
    if (cards.partialBytes == 0) {
        report.Fine(name + ": " + Cards(cards.whole));
    } else if (cards.partialNumbered()) {
        // The partial card is long enough to have a number of its own, so the user meets it as a
        // card and is told which one.
        report.Problem(name + ": " + Cards(cards.whole) + " and a partial last card of " +
                       Bytes(cards.partialBytes) + ", shown as card " +
                       std::to_string(cards.numbered) + " with its missing bytes as code 0");
    } else {
        report.Problem(name + ": " + Cards(cards.whole) + " and a partial last card of " +
                       Bytes(cards.partialBytes) + ", too short to be shown");
    }
    // Asked apart from the cases above, so a file with a partial last card and too many cards
    // counts as two problems.
    if (cards.tooMany())
        report.Problem(name + ": more than " + std::to_string(kMaxRecordNumber) +
                       " cards, which cannot all be numbered");
    // A partial card is not counted. A file that holds nothing else returns 0, and CheckCounter
    // then speaks of "a partial card" if the counter is missing beside it.
    return cards.whole;
}

// The counter against the cards, by the rules that ADD and import add by.
void CheckCounter(const DirectoryFacts& facts, Report& report, int cards) {
    const std::string name = kCounterFile;
    // The plan comes from the same facts, so the report and the storing of cards cannot disagree
    // about what counts as ahead, behind or missing.
    const AppendPlan plan = PlanAppend(facts);
    const auto size = SizeOf(facts.counterFile, report);
    if (!size) {
        // Unknown cards are dealt with first: without their number nobody can say whether a
        // missing counter matters, so it is stated and not counted as a problem.
        if (cards < 0)
            report.Fine(name + ": missing");
        else if (!plan.CounterMissing())
            report.Fine(name + ": missing, counted as 0 while there are no cards");
        else
            report.Problem(name + ": missing beside " +
                           (cards > 0 ? Cards(cards) : std::string("a partial card")) +
                           "; ADD cannot store");
        return;
    }
    if (*size < 0) return;
    // A counter that is no number ends the check here, so counterValue is used below just for
    // CounterState::Number.
    switch (facts.counter) {
        case CounterState::Number:
            break;
        case CounterState::Empty:
            report.Problem(name + ": empty, not a number");
            return;
        case CounterState::NotANumber:
            report.Problem(name + ": not a card number");
            return;
        default:
            report.Problem(name + ": cannot be read");
            return;
    }
    const std::string counter = std::to_string(facts.counterValue);
    // With the cards unreadable the counter is stated without a verdict. Otherwise a counter of 12
    // beside 10 cards would read "12, ahead of the 10 cards".
    if (cards < 0) {
        report.Fine(name + ": " + counter);
    } else if (plan.CounterAhead()) {
        report.Problem(name + ": " + counter + ", ahead of the " + Cards(cards) +
                       " (ADD refuses to store)");
    } else if (plan.CounterBehind()) {
        report.Problem(name + ": " + counter + ", behind the " + Cards(cards) +
                       " (ADD adds after the last card)");
    } else {
        report.Fine(name + ": " + counter + ", equal to the cards");
    }
}

void CheckTitles(const DirectoryFacts& facts, Report& report) {
    const std::string name = kTitleFile;
    const auto size = SizeOf(facts.titleFile, report);
    // An unreadable file has had its line from SizeOf. A missing one goes on to the switch, which
    // has a line for it; the cases that use *size rely on titles() answering Missing whenever
    // there is no size.
    if (size && *size < 0) return;
    switch (facts.titles()) {
        case TitleState::Missing:
            report.Fine(name + ": missing, so no titles yet");
            break;
        case TitleState::Empty:
            report.Fine(name + ": empty, so no titles yet");
            break;
        case TitleState::Whole:
            report.Fine(name + ": " + Bytes(*size) + ", the thirteen titles");
            break;
        case TitleState::WrongSize:
            report.Problem(name + ": " + Bytes(*size) + ", not the " + Bytes(kTitlesSize) +
                           " of the thirteen titles");
            break;
    }
}

// The operation that writes a work file, with its article.
std::pair<const char*, const char*> WriterOf(WorkFileOf of) {
    // Whatever belongs neither to SORT nor to the counter is put down to import.
    switch (of) {
        case WorkFileOf::Sort:
            return {"a", "SORT"};
        case WorkFileOf::Counter:
            return {"a", "counter update"};
        default:
            return {"an", "import"};
    }
}

// Work files are gone when the operation that wrote them has ended; beside
// a running TABULON they may be its own, at work.
void CheckWorkFiles(int dirfd, const DirectoryFacts& facts, Report& report, bool& inUse) {
    // The lock is asked about at most once more in a run, at the first work file with a size. The
    // answer goes back through inUse, so that CheckCards can also put it at the head of the
    // report.
    bool lookedAgain = false;
    for (const WorkFileLook& work : facts.workFiles) {
        const auto size = SizeOf(work.look, report);
        // A work file that is missing needs no line, and one that could not be read already has
        // its own.
        if (!size || *size < 0) continue;
        // One that started after the first look may be at work by now.
        if (!inUse && !lookedAgain) inUse = DirectoryLockedByAnother(dirfd);
        lookedAgain = true;
        const auto [article, by] = WriterOf(work.of);
        // Use by another TABULON outweighs the rest: even a SORT file that holds the only copy of
        // the cards is then no problem, since SORT may be in the middle of its work.
        const std::string what = work.look.name + ": a work file of " + Bytes(*size);
        if (inUse)
            report.Fine(what + ", of " + article + " " + by +
                        " under way or left by an interrupted one");
        else if (work.of == WorkFileOf::Sort && facts.SortCopyOnly())
            report.Problem(what + " left by an interrupted SORT; it holds the only copy of " +
                           "the cards, which SORT brings back (ADD and import refuse until then)");
        else
            report.Problem(what + " left by an interrupted " + by);
    }
}

}  // namespace

int CheckCards(int dirfd, FileSystem& fs, Output& output) {
    Report report;
    // Looked at without waiting for the lock or keeping it, so that check
    // works beside the full-screen program.
    bool inUse = DirectoryLockedByAnother(dirfd);
    // This one look serves all the checks, so no two of them judge different states of the same
    // file.
    const DirectoryFacts facts = LookAtCardFiles(dirfd, fs);
    const int cards = CheckRecords(facts, report);
    CheckCounter(facts, report, cards);
    CheckTitles(facts, report);
    CheckWorkFiles(dirfd, facts, report, inUse);
    // Added last although it is printed first, because CheckWorkFiles may have changed inUse. It
    // goes straight into the lines and does not count as a problem.
    if (inUse)
        report.lines.insert(report.lines.begin(),
                            "another TABULON is using the card files in this directory");
    // Both closing lines go through Fine, so that the summary does not add to the number it
    // reports.
    if (report.problems == 0)
        report.Fine("the card files are in order");
    else
        report.Fine(std::to_string(report.problems) +
                    (report.problems == 1 ? " thing needs" : " things need") + " attention");

    std::string out;
    for (const std::string& line : report.lines) out += line + "\n";
    // Failed output comes before the verdict: its status is returned even when the cards are in
    // order.
    if (const int status = output.Flush(out); status != 0) return status;
    return report.problems == 0 ? 0 : 1;
}

}  // namespace tabulon::cli
