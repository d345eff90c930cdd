#include "cli/import_cards.hpp"

#include <algorithm>
#include <optional>

#include "base/run_error.hpp"
#include "cli/card_reader.hpp"
#include "cli/command_failure.hpp"
#include "cli/counted.hpp"
#include "cli/csv_card_reader.hpp"
#include "cli/input_format.hpp"
#include "cli/vcard_card_reader.hpp"
#include "store/append_plan.hpp"
#include "store/card_store.hpp"
#include "store/directory_facts.hpp"
#include "store/file_replacer.hpp"
#include "store/replace_all.hpp"

namespace tabulon::cli {
namespace {

// The counter as ADD RECORD reads it; a file that is not one is refused.
void RequireCounterNumber(const DirectoryFacts& facts) {
    const std::string name = kCounterFile;
    switch (facts.counter) {
        case CounterState::Number:
            return;
        case CounterState::Missing:
            throw CommandFailure{name + " is missing beside the cards in " + kRecordFile +
                                 ", so where to add is not known (see tabulon check)"};
        case CounterState::Empty:
            throw CommandFailure{name + " is empty (see tabulon check)"};
        case CounterState::NotANumber:
            throw CommandFailure{name + " does not hold a card number (see tabulon check)"};
        case CounterState::Unreadable:
            break;
    }
    throw CommandFailure{name + ": cannot be read"};
}

// Where the cards go when they are added after those there.
AppendPlan PlanAddingCards(const DirectoryFacts& facts) {
    if (facts.recordFile.size > 0 || !facts.counterFile.missing()) RequireCounterNumber(facts);
    const AppendPlan plan = PlanAppend(facts);
    // As ADD RECORD: a counter ahead of the cards is refused; one behind
    // them is passed over, so that no card is written over.
    if (plan.CounterAhead())
        throw CommandFailure{std::string(kCounterFile) + " counts " + Cards(plan.counter) +
                             " added, more than the " + std::to_string(plan.cards.whole) + " in " +
                             kRecordFile + " (see tabulon check)"};
    return plan;
}

// No title has been set: a missing or empty title file, or one of blanks.
bool HasNoTitles(const std::optional<std::string>& titles) {
    return !titles || std::all_of(titles->begin(), titles->end(),
                                  [](char c) { return c == '\0' || c == ' '; });
}

}  // namespace

ImportOutcome ImportCards(int dirfd, FileSystem& fs, CardReader& reader,
                          const TransferOptions& options) {
    CardFilesRead files = ReadCardFiles(dirfd, fs);
    const DirectoryFacts& facts = files.facts;
    CardFileContents& old = files.contents;
    RequireRead(facts.recordFile);

    // A SORT cut short may have left the only copy of the cards in its work
    // file; adding to the empty record file would make SORT discard it.
    if (facts.cards.numbered == 0) RequireRead(facts.sortWorkFile());
    if (facts.SortCopyOnly())
        throw CommandFailure{std::string(kWorkFile) + " holds the cards of an interrupted " +
                             "SORT; run SORT in TABULON to bring them back first"};

    RequireRead(facts.counterFile);
    RequireRead(facts.titleFile);
    int base = 0;  // the cards there that the new record file keeps
    if (!options.replace) base = PlanAddingCards(facts).first - 1;
    FieldTitles titles;  // what a short title file lacks is code 0, never set
    if (old.titles) old.titles->copy(reinterpret_cast<char*>(titles.bytes.data()), kTitlesSize);
    const CardsThere there{base, HasNoTitles(old.titles) ? nullptr : &titles};

    // The new record file is written to its work file as the cards are read,
    // the card files untouched until the whole input has been read and
    // checked; a dry run only counts them.
    CardStore store(dirfd, fs);
    FileReplacer replacer(store);
    CardSink counted(kCardsPerBlock);
    if (!options.dryRun) replacer.RemoveLeftovers();
    CardSink& cards = options.dryRun ? counted : replacer.WriteAsTheyCome(kRecordFile);
    // A partial last card that is kept is completed with code 0.
    cards.AddCards(old.records ? std::string_view(*old.records) : std::string_view(),
                   static_cast<std::size_t>(base));
    CardsRead input = reader.Read(cards, there);
    // Not a byte, as a failed command before a pipe gives: refused, so that
    // it never replaces every card with none.
    if (reader.InputWasEmpty()) throw CommandFailure{"the input is empty"};

    const int total = base + input.cards;

    ImportOutcome outcome;
    outcome.added = input.cards;
    outcome.first = base + 1;
    outcome.counter = total;
    outcome.titlesSet = input.titles.has_value();
    outcome.joined = input.joined;
    outcome.notes = std::move(input.notes);
    if (options.dryRun) return outcome;
    if (!options.replace && input.cards == 0 && !input.titles) return outcome;
    ReplaceCardFiles(replacer, old, {std::nullopt, input.titles, static_cast<std::int16_t>(total)});
    return outcome;
}

ImportOutcome ImportCards(int dirfd, FileSystem& fs, ByteSource& bytes,
                          const TransferOptions& options) {
    LookaheadSource input(bytes);
    if (options.format == FileFormat::Vcard ||
        (options.format == FileFormat::Unsaid && StartsAsVcard(input))) {
        VcardCardReader reader(input, options);
        ImportOutcome outcome = ImportCards(dirfd, fs, reader, options);
        outcome.vcard = true;
        return outcome;
    }
    CsvCardReader reader(input, options);
    return ImportCards(dirfd, fs, reader, options);
}

}  // namespace tabulon::cli
