#pragma once
// Card files replaced as a whole, so that a crash or a failure leaves each
// wholly old or wholly new. Each new content is written to a work file of
// its own beside the file (a leftover removed, then created exclusively),
// synced; Commit renames them over their files one after another, syncing
// the directory after each. A failure at any step puts back the files
// already replaced, from their old content, and removes the work files.

#include <optional>
#include <string>
#include <vector>

#include "store/file_system.hpp"

namespace tabulon::cli {

// The work file beside a card file, e.g. "zapis.dat.new".
std::string WorkFileFor(const std::string& name);

class FileReplacer {
  public:
    FileReplacer(int dirfd, FileSystem& fs) : dirfd_(dirfd), fs_(fs) {}
    // Removes the work files of a replacement that did not happen.
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // old: the file's content now (nullopt when it does not exist), to put
    // back on a failure. Throws CommandFailure.
    void Prepare(std::string name, std::string bytes, std::optional<std::string> old);
    // Throws CommandFailure after putting back what was replaced.
    void Commit();

  private:
    struct Replacement {
        std::string name;
        std::string work;
        std::optional<std::string> old;
        bool replaced = false;
    };
    // Writes bytes to a fresh work file and syncs it; returns 0 or the errno.
    int WriteWork(const std::string& work, const std::string& bytes);
    int SyncDirectory();
    // Best effort: the failure that started it is the one reported.
    std::string PutBack();

    int dirfd_;
    FileSystem& fs_;
    std::vector<Replacement> files_;
    bool committed_ = false;
};

}  // namespace tabulon::cli
