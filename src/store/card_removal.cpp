/*
 * Works in two stages: PlanRemoval checks everything and computes the new counter without writing,
 * then RemoveCards builds the shortened record bytes and hands them with the counter to
 * ReplaceCardFiles. The plan's numbers are ascending and distinct, and both the counter and
 * RecordsWithout depend on that. A plan must be applied to the same contents it was made from.
 */
#include "store/card_removal.hpp"

#include <algorithm>

#include "base/run_error.hpp"
#include "store/file_replacer.hpp"
#include "store/replace_all.hpp"

namespace tabulon {
namespace {

std::string CardsWord(int n) {
    return n == 1 ? "1 card" : std::to_string(n) + " cards";
}

// The counter as ADD RECORD reads it, beside `cards` whole cards (at least one).
std::int16_t RequireCounter(const DirectoryFacts& facts, int cards) {
    RequireRead(facts.counterFile);
    switch (facts.counter) {
        case CounterState::Number:
            break;
        case CounterState::Missing:
            Raise(code::kFileNotFound, kCounterFile,
                  "missing beside the cards in " + std::string(kRecordFile) +
                      ", so it cannot follow them");
        case CounterState::Empty:
            Raise(code::kInputPastEnd, kCounterFile, "empty, not a card number");
        case CounterState::NotANumber:
        case CounterState::Unreadable:
            Raise(code::kTypeMismatch, kCounterFile, "does not hold a card number");
    }
    if (facts.counterValue > cards)
        Raise(code::kBadRecordNumber, kCounterFile,
              "counts " + CardsWord(facts.counterValue) + " added, more than the " +
                  std::to_string(cards) + " in " + kRecordFile);
    return facts.counterValue;
}

}  // namespace

CardRemoval PlanRemoval(const CardFilesRead& files, std::vector<int> numbers) {
    const DirectoryFacts& facts = files.facts;
    RequireRead(facts.recordFile);
    if (facts.SortCopyOnly())
        Raise(code::kBadRecordNumber, kWorkFile,
              "holds the cards of an interrupted SORT; run SORT in TABULON to bring them back "
              "first");
    // A number given twice would otherwise lower the counter twice and cut the same card out
    // twice.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // Cards past 32767 cannot be named for removal, though they still count in what is left.
    const int whole = std::min(facts.cards.whole, kMaxRecordNumber);
    for (const int n : numbers)
        if (n < 1 || n > whole)
            Raise(code::kBadRecordNumber, kRecordFile,
                  "holds " + (whole == 0 ? std::string("no cards") : CardsWord(whole)) +
                      ": there is no card " + std::to_string(n));

    CardRemoval removal;
    // Nothing to remove asks nothing of the counter, so a missing one is no error here; left and
    // counter stay 0 in this result.
    if (numbers.empty()) return removal;
    const std::int16_t counter = RequireCounter(facts, facts.cards.whole);
    // With counter 5 and cards 2, 5 and 7 removed, two lie at or below it, so the counter becomes
    // 3.
    const auto atOrBelow = std::upper_bound(numbers.begin(), numbers.end(), counter);
    removal.counter = static_cast<std::int16_t>(counter - (atOrBelow - numbers.begin()));
    removal.left = facts.cards.whole - static_cast<int>(numbers.size());
    removal.numbers = std::move(numbers);
    return removal;
}

std::string RecordsWithout(std::string_view records, const std::vector<int>& numbers) {
    std::string out;
    out.reserve(records.size() - numbers.size() * kRecordSize);
    std::size_t from = 0;
    // Removing 2 and 4 copies bytes 0 to 282, then 566 to 848, then everything from 1132 on, a
    // partial last card included. Out of order, at - from would wrap around.
    for (const int n : numbers) {
        const std::size_t at = static_cast<std::size_t>(n - 1) * kRecordSize;
        out.append(records.substr(from, at - from));
        from = at + kRecordSize;
    }
    out.append(records.substr(from));
    return out;
}

void RemoveCards(CardStore& store, const CardFileContents& old, const CardRemoval& removal) {
    // Returns before the leftovers are cleared, so an empty removal changes no file.
    if (removal.numbers.empty()) return;
    FileReplacer replacer(store);
    replacer.RemoveLeftovers();
    const std::string_view records = old.records ? std::string_view(*old.records) : "";
    ReplaceCardFiles(replacer, old,
                     {RecordsWithout(records, removal.numbers), std::nullopt, removal.counter});
}

CardRemoval RemoveCards(CardStore& store, std::vector<int> numbers) {
    // One read serves both the plan and the old contents, so the card numbers fit the bytes they
    // are cut from.
    const CardFilesRead files = ReadCardFiles(store.directory(), store.fileSystem());
    CardRemoval removal = PlanRemoval(files, std::move(numbers));
    RemoveCards(store, files.contents, removal);
    return removal;
}

}  // namespace tabulon
