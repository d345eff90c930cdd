/*
 * Gathers the state of the record, counter, title and work files into one set of facts. One entry
 * point only looks, reading file ends and parsing the counter as it is read; the other also
 * returns the contents and derives the record count and counter value from those. Either way a
 * RunError from parsing the counter becomes a state in the facts and does not end the look.
 */
#include "store/directory_facts.hpp"

#include "base/run_error.hpp"
#include "store/card_store.hpp"
#include "store/counter_text.hpp"
#include "store/field_titles.hpp"
#include "store/read_only_file.hpp"

namespace tabulon {
namespace {

// The counter's state from the code that reading it raised, 0 for none.
CounterState CounterStateFor(int raised) {
    switch (raised) {
        case 0:
            return CounterState::Number;
        case code::kInputPastEnd:
            return CounterState::Empty;
        // Malformed and out-of-range text share one state: "abc" and "40000" both end here.
        case code::kTypeMismatch:
        case code::kOverflow:
            return CounterState::NotANumber;
        default:
            return CounterState::Unreadable;
    }
}

// Sets the value and its state together. A failed read also gives 0, so the state must be checked
// before the value is used.
template <class Read>
void ParseCounterInto(DirectoryFacts& facts, Read&& read) {
    int raised = 0;
    try {
        facts.counterValue = read();
    } catch (const RunError& e) {
        raised = e.code();
        facts.counterValue = 0;
    }
    facts.counter = CounterStateFor(raised);
}

FileLook LookWithEnds(int dirfd, FileSystem& fs, const char* name) {
    ReadOnlyFile file(dirfd, fs, name);
    if (file.open()) file.ReadEnds();
    return file.look();
}

// Entry i of facts.workFiles belongs to entry i of WorkFiles(), so the facts need room for as
// many.
void LookAtWorkFiles(int dirfd, FileSystem& fs, DirectoryFacts& facts, bool ends) {
    for (std::size_t i = 0; i < WorkFiles().size(); ++i) {
        const WorkFileName& work = WorkFiles()[i];
        facts.workFiles[i] = {work.of, ends ? LookWithEnds(dirfd, fs, work.name.c_str())
                                            : ReadOnlyFile(dirfd, fs, work.name.c_str()).look()};
    }
}

}  // namespace

TitleState DirectoryFacts::titles() const {
    if (titleFile.missing()) return TitleState::Missing;
    if (titleFile.size == 0) return TitleState::Empty;
    return titleFile.size == kTitlesSize ? TitleState::Whole : TitleState::WrongSize;
}

// Weighs the work file's size against the record count, so facts.cards must be filled in first.
bool DirectoryFacts::SortCopyOnly() const {
    return sortWorkFile().state == FileLook::State::Regular &&
           SortWorkFileIsOnlyCopy(cards.numbered, sortWorkFile().size);
}

DirectoryFacts LookAtCardFiles(int dirfd, FileSystem& fs) {
    DirectoryFacts facts;
    facts.recordFile = LookWithEnds(dirfd, fs, kRecordFile);
    if (facts.recordFile.state == FileLook::State::Regular)
        facts.cards = CountRecords(facts.recordFile.size);
    {
        ReadOnlyFile counter(dirfd, fs, kCounterFile);
        if (counter.open()) counter.ReadEnds();
        facts.counterFile = counter.look();
        if (facts.counterFile.state == FileLook::State::Regular) {
            // ParseCounter expects each call to go on where the last ended, so the offset advances
            // by what was read, which may be less than n.
            std::int64_t offset = 0;
            ParseCounterInto(facts, [&] {
                return ParseCounter([&](std::uint8_t* buf, std::size_t n) {
                    const std::size_t got = counter.ReadAt(offset, buf, n);
                    offset += static_cast<std::int64_t>(got);
                    return got;
                });
            });
        }
    }
    facts.titleFile = LookWithEnds(dirfd, fs, kTitleFile);
    LookAtWorkFiles(dirfd, fs, facts, true);
    return facts;
}

CardFilesRead ReadCardFiles(int dirfd, FileSystem& fs) {
    CardFilesRead read;
    DirectoryFacts& facts = read.facts;
    CardFileContents& contents = read.contents;
    contents.records = ReadCardFile(dirfd, fs, kRecordFile, facts.recordFile);
    if (contents.records) {
        // What was read, should the file have changed since it was opened.
        facts.recordFile.size = static_cast<std::int64_t>(contents.records->size());
        facts.cards = CountRecords(facts.recordFile.size);
    }
    contents.counter = ReadCardFile(dirfd, fs, kCounterFile, facts.counterFile);
    // Parsed from the bytes handed to the caller, so facts and contents agree; without contents
    // the counter's state keeps its default.
    if (contents.counter) ParseCounterInto(facts, [&] { return ParseCounter(*contents.counter); });
    contents.titles = ReadCardFile(dirfd, fs, kTitleFile, facts.titleFile);
    LookAtWorkFiles(dirfd, fs, facts, false);
    return read;
}

}  // namespace tabulon
