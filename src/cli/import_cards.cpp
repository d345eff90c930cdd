#include "cli/import_cards.hpp"

#include <algorithm>
#include <optional>

#include "base/run_error.hpp"
#include "cli/card_csv.hpp"
#include "cli/card_vcard.hpp"
#include "cli/character_set.hpp"
#include "cli/command_failure.hpp"
#include "cli/counted.hpp"
#include "cli/file_replacer.hpp"
#include "cli/read_only_file.hpp"
#include "store/card_store.hpp"

namespace tabulon::cli {
namespace {

// The counter as ADD RECORD reads it; a file that is not one is refused.
int ReadCounter(int dirfd, FileSystem& fs) {
    CardStore store(dirfd, fs);
    try {
        store.OpenTextForReading(Slot::Second, kCounterFile);
        const int value = store.ReadCounter(Slot::Second);
        store.Close(Slot::Second);
        return value;
    } catch (const RunError& e) {
        const std::string name = kCounterFile;
        switch (e.code()) {
            case code::kFileNotFound:
                throw CommandFailure{name + " is missing beside the cards in " + kRecordFile +
                                     ", so where to add is not known (see tabulon check)"};
            case code::kInputPastEnd:
                throw CommandFailure{name + " is empty (see tabulon check)"};
            case code::kTypeMismatch:
            case code::kOverflow:
                throw CommandFailure{name + " does not hold a card number (see tabulon check)"};
            default:
                throw CommandFailure{name + ": cannot be read"};
        }
    }
}

// No title has been set: a missing or empty title file, or one of blanks.
bool HasNoTitles(const std::optional<std::string>& titles) {
    return !titles || std::all_of(titles->begin(), titles->end(),
                                  [](char c) { return c == '\0' || c == ' '; });
}

}  // namespace

ImportOutcome ImportCards(int dirfd, FileSystem& fs, ByteSource& bytes,
                          const ImportOptions& options) {
    std::optional<ConvertedSource> converted;
    if (!options.characterSet.empty()) converted.emplace(bytes, options.characterSet);
    ByteSource& csv = converted ? *converted : bytes;

    const std::optional<std::string> records = ReadCardFile(dirfd, fs, kRecordFile);
    const std::int64_t length = records ? static_cast<std::int64_t>(records->size()) : 0;
    const int count = CountRoundedDown(length);

    // A SORT cut short may have left the only copy of the cards in its work
    // file; adding to the empty record file would make SORT discard it.
    if (CountRoundedToNearest(length) == 0) {
        ReadOnlyFile work(dirfd, fs, kWorkFile);
        if (CountRoundedToNearest(work.size()) > 0)
            throw CommandFailure{std::string(kWorkFile) + " holds the cards of an interrupted " +
                                 "SORT; run SORT in TABULON to bring them back first"};
    }

    const std::optional<std::string> counterFile = ReadCardFile(dirfd, fs, kCounterFile);
    std::optional<int> counterNow;  // when the counter file holds a card number
    int base = 0;
    if (!options.replace) {
        if (length % kRecordSize != 0)
            throw CommandFailure{std::string(kRecordFile) + " ends in a partial card of " +
                                 std::to_string(length % kRecordSize) +
                                 " bytes, which adding cards would write over " +
                                 "(import --replace replaces every card)"};
        const int counter = (length > 0 || counterFile) ? ReadCounter(dirfd, fs) : 0;
        // As ADD RECORD: a counter ahead of the cards is refused; one behind
        // them is passed over, so that no card is written over.
        if (counter > count)
            throw CommandFailure{std::string(kCounterFile) + " counts " + Cards(counter) +
                                 " added, more than the " + std::to_string(count) + " in " +
                                 kRecordFile + " (see tabulon check)"};
        if (counterFile) counterNow = counter;
        base = count;
    } else if (counterFile) {
        try {
            counterNow = ReadCounter(dirfd, fs);
        } catch (const CommandFailure&) {
            // Replaced whatever it holds.
        }
    }

    const std::optional<std::string> titleFile = ReadCardFile(dirfd, fs, kTitleFile);
    CardCsvOptions read;
    read.delimiter = options.delimiter;
    read.header = options.header;
    read.truncate = options.truncate;
    read.joinLines = options.joinLines;
    read.columns = options.columns ? &*options.columns : nullptr;
    read.characterSet = options.characterSet;
    read.takeTitles = options.header && (options.titlesFromHeader || HasNoTitles(titleFile));
    read.cardsBefore = base;
    // The new record file: the whole cards there, then the new ones. Room
    // for as many as there can be, which costs no memory until written.
    std::string newRecords;
    newRecords.reserve(static_cast<std::size_t>(kMaxRecordNumber) * kRecordSize);
    if (records) newRecords.assign(*records, 0, static_cast<std::size_t>(base) * kRecordSize);
    LookaheadSource source(csv);
    const bool vcard = options.format == InputFormat::Vcard ||
                       (options.format == InputFormat::Told && StartsAsVcard(source));
    CardCsv input =
        vcard ? ReadCardVcards(source, read, newRecords) : ReadCardCsv(source, read, newRecords);
    // Not a byte, as a failed command before a pipe gives: refused, so that
    // it never replaces every card with none.
    if (bytes.count() == 0) throw CommandFailure{"the input is empty"};

    const int total = base + input.cards;

    ImportOutcome outcome;
    outcome.added = input.cards;
    outcome.first = base + 1;
    outcome.counter = total;
    outcome.titlesSet = input.titles.has_value();
    outcome.vcard = vcard;
    outcome.joined = input.joined;
    outcome.notes = std::move(input.notes);
    if (options.dryRun) return outcome;

    CardStore store(dirfd, fs);
    RemoveLeftoverWorkFiles(store);
    if (!options.replace && input.cards == 0 && !input.titles) return outcome;

    // The counter is never ahead of the cards, whichever rename a crash
    // stops before: ADD RECORD refuses such a counter, but passes over one
    // behind the cards. An old counter at or behind the new cards stays
    // until they are in place. Any other (ahead of them, as when there are
    // to be fewer cards; missing; not a number) is first replaced by the
    // smaller of the old and the new count, which neither set of cards is
    // behind, and by the new count after them. The titles go with the cards.
    const bool counterFirst = !counterNow || *counterNow > total;
    const int between = std::min(count, total);
    FileReplacer replacer(store);
    if (counterFirst) replacer.PrepareCounter(static_cast<std::int16_t>(between), counterFile);
    replacer.Prepare(kRecordFile, std::move(newRecords), records);
    if (input.titles)
        replacer.Prepare(
            kTitleFile,
            std::string(reinterpret_cast<const char*>(input.titles->bytes.data()), kTitlesSize),
            titleFile);
    if (!counterFirst || between != total)
        replacer.PrepareCounter(static_cast<std::int16_t>(total), counterFile);
    replacer.Commit();
    return outcome;
}

}  // namespace tabulon::cli
