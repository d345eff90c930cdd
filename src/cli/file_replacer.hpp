#pragma once
// Card files replaced as a whole through the store, so that a crash or a
// failure leaves each wholly old or wholly new. Each new content is written
// to a work file of its own beside the file (a leftover removed, the new one
// made afresh, never through a link), synced; Commit renames them over their
// files one after another, the counter last, syncing the directory after
// each. A failure at any step puts back the files already replaced, from
// their old content, and removes the work files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/card_store.hpp"

namespace tabulon::cli {

// The work file beside a card file, e.g. "zapis.dat.new".
std::string WorkFileFor(const std::string& name);

class FileReplacer {
  public:
    // The store's second slot is used for the work files.
    explicit FileReplacer(CardStore& store) : store_(store) {}
    // Removes the work files of a replacement that did not happen.
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // old: the file's content now (nullopt when it does not exist), to put
    // back on a failure. Each throws CommandFailure, nothing replaced.
    void Prepare(const char* name, std::string bytes, std::optional<std::string> old);
    void PrepareCounter(std::int16_t value, std::optional<std::string> old);
    // Throws CommandFailure after putting back what was replaced.
    void Commit();

  private:
    struct Replacement {
        std::string name;
        std::optional<std::string> old;
        bool counter = false;  // the store's own counter work file
        bool replaced = false;
    };
    void WriteWork(const std::string& name, const std::string& bytes);
    bool WorkFileGone(const Replacement& r);
    void Discard(const Replacement& r);
    // Best effort: returns what could not be put back, or "".
    std::string PutBack();

    CardStore& store_;
    std::vector<Replacement> files_;
    bool committed_ = false;
};

}  // namespace tabulon::cli
