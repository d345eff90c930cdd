#pragma once
// Card files replaced as a whole through the store, so that a crash or a
// failure leaves each wholly old or wholly new. Each new content is written
// to a work file of its own beside the file (a leftover removed, the new one
// made afresh, never through a link), synced; Commit renames them over their
// files one after another, in the order they were prepared, syncing the
// directory after each. The counter may be replaced twice on the way (once
// before the records, once after), so that its value is never ahead of the
// cards at any moment. A failure at any step puts back the files already
// replaced, from their old content, in the reverse order, and removes the
// work files. Every failure is raised as a RunError with its code and, as
// its cause, what was being done to which file, why, and whether the card
// files are unchanged.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/card_sink.hpp"
#include "store/card_store.hpp"

namespace tabulon {

class FileReplacer {
  public:
    // The store's second slot is used for the work files.
    explicit FileReplacer(CardStore& store);
    // Removes the work files of a replacement that did not happen.
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Removes the work files that a replacement cut short left beside the
    // record, title and counter files, whether or not this one writes the
    // file. Nothing else is changed when it fails.
    void RemoveLeftovers();
    // old: the file's content now (nullopt when it does not exist), to put
    // back on a failure. Nothing is replaced when either fails.
    void Prepare(const char* name, std::string bytes, std::optional<std::string> old);
    // The new content of the record file `name` written to its work file
    // as the cards come, through the sink returned (a block at a time), so
    // that no copy of the whole file is held; PrepareWritten then takes it
    // at its place in the order, as Prepare would. The work file goes with
    // the replacement if it does not happen.
    CardSink& WriteAsTheyCome(const char* name);
    // The last block written and the whole synced.
    void PrepareWritten(std::optional<std::string> old);
    // The counter set to `value` at this point of the order. A second one
    // puts back the first one's value, and its work file, which has the same
    // name, is written when the first has been renamed into place.
    void PrepareCounter(std::int16_t value, std::optional<std::string> old);
    // Puts back what was replaced when a step fails. Putting back stops at
    // the first file it cannot put back, so that the files are left as one
    // of the steps left them: each step keeps the counter at or behind the
    // cards, whereas going on could put the old counter beside the new cards.
    void Commit();

  private:
    struct Replacement {
        std::string name;
        std::optional<std::string> old;
        // The counter's new value: its work file is the store's own.
        std::optional<std::int16_t> counter;
        bool replaced = false;
    };
    // The work file of `name` made afresh in the second slot, a leftover
    // removed first.
    void CreateWork(const std::string& name);
    void WriteWork(const std::string& name, const std::string& bytes);
    bool WorkFileGone(const Replacement& r);
    void Discard(const Replacement& r);
    // The counter step before the one at index i, if any.
    const Replacement* EarlierCounter(std::size_t i) const;
    void PutBackOne(std::size_t i);
    // Puts back what was replaced; says what could not be, or "".
    std::string PutBack();

    class WorkFileSink;

    CardStore& store_;
    std::vector<Replacement> files_;
    std::string writing_;  // the file WriteAsTheyCome is writing, until it is prepared
    std::unique_ptr<WorkFileSink> sink_;
    bool committed_ = false;
};

}  // namespace tabulon
