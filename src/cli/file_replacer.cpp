/*
 * Replaces a set of files in two phases. The Prepare calls write each new content to a work file
 * and queue a Replacement; Commit then renames them in the order queued, marking each as replaced.
 * When a step of Commit throws, PutBack restores the marked entries from their old content before
 * the error goes on as CommandFailure. The destructor clears away the work files unless Commit
 * reached its end.
 */
#include "cli/file_replacer.hpp"

#include "base/run_error.hpp"
#include "cli/command_failure.hpp"

namespace tabulon::cli {
namespace {

constexpr const char* kWorkSuffix = ".new";

// The store says what went wrong by its error code.
std::string Problem(const RunError& e) {
    switch (e.code()) {
        case code::kDiskFull:
            return "the disk is full";
        case code::kPermissionDenied:
            return "permission denied";
        case code::kFileNotFound:
            return "not found";
        case code::kOutOfMemory:
            return "out of memory";
        case code::kPathAccess:
            return "not a plain file, or an input/output error";
        default:
            return "a file error (code " + std::to_string(e.code()) + ")";
    }
}

}  // namespace

std::string WorkFileFor(const std::string& name) {
    return name + kWorkSuffix;
}

FileReplacer::~FileReplacer() {
    if (committed_) return;
    for (const Replacement& r : files_) Discard(r);
}

// Runs from the destructor and while another error is being reported, so a RunError is swallowed
// here. The slot is closed first because a write that failed part way can leave it open.
void FileReplacer::Discard(const Replacement& r) {
    try {
        store_.Close(Slot::Counter);
    } catch (const RunError&) {
    }
    if (r.counter) {
        store_.DiscardCounter();
        return;
    }
    try {
        const std::string work = WorkFileFor(r.name);
        if (store_.Exists(work.c_str())) store_.Delete(work.c_str());
    } catch (const RunError&) {
    }
}

void FileReplacer::WriteWork(const std::string& name, const std::string& bytes) {
    const std::string work = WorkFileFor(name);
    if (store_.Exists(work.c_str())) store_.Delete(work.c_str());
    // A file of one-byte records: any content, written in one synced write.
    store_.CreateRecords(Slot::Counter, work.c_str(), 1);
    // Empty content needs no write: the file just created holds no records.
    if (!bytes.empty()) store_.WriteRaw(Slot::Counter, 0, bytes.data(), bytes.size());
    store_.Close(Slot::Counter);
}

void FileReplacer::Prepare(const char* name, std::string bytes, std::optional<std::string> old) {
    Replacement r{name, std::move(old)};
    try {
        WriteWork(r.name, bytes);
    } catch (const RunError& e) {
        Discard(r);
        throw CommandFailure{"writing " + WorkFileFor(r.name) + ": " + Problem(e) +
                             " (the card files are unchanged)"};
    }
    // Queued only once its work file is written and closed; the order of the Prepare calls is the
    // order of the renames.
    files_.push_back(std::move(r));
}

void FileReplacer::PrepareCounter(std::int16_t value, std::optional<std::string> old) {
    Replacement r{kCounterFile, std::move(old), true};
    try {
        store_.PrepareCounter(value);
    } catch (const RunError& e) {
        throw CommandFailure{"writing " + WorkFileFor(r.name) + ": " + Problem(e) +
                             " (the card files are unchanged)"};
    }
    files_.push_back(std::move(r));
}

bool FileReplacer::WorkFileGone(const Replacement& r) {
    try {
        // A rename takes the work name away, so its absence shows that the rename took effect even
        // though the call threw.
        return !store_.Exists(WorkFileFor(r.name).c_str());
    } catch (const RunError&) {
        return true;  // not known: putting the old content back is safe either way
    }
}

void FileReplacer::Commit() {
    for (Replacement& r : files_) {
        try {
            if (r.counter) {
                store_.CommitCounter();  // when it fails, nothing was renamed
                // Marked between the two calls: if CommitCounter throws, the counter stays
                // unmarked and PutBack skips it, while a failed SyncDirectory finds it marked and
                // has it restored.
                r.replaced = true;
                store_.SyncDirectory();
            } else {
                store_.Rename(WorkFileFor(r.name).c_str(), r.name.c_str());
                r.replaced = true;
            }
        } catch (const RunError& e) {
            // A rename that went through before its directory sync failed
            // is put back too.
            if (!r.counter) r.replaced = WorkFileGone(r);
            const std::string message = "replacing " + r.name + ": " + Problem(e);
            const std::string lost = PutBack();
            throw CommandFailure{
                message + (lost.empty() ? " (the card files are unchanged)" : "; and " + lost)};
        }
    }
    committed_ = true;
}

std::string FileReplacer::PutBack() {
    std::string lost;
    // Undoes the renames newest first. With three files queued and the second failing before its
    // rename, only the first is marked, so only that one is rewritten.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        Replacement& r = *it;
        if (!r.replaced) continue;
        try {
            if (r.old) {
                WriteWork(r.name, *r.old);
                store_.Rename(WorkFileFor(r.name).c_str(), r.name.c_str());
            } else if (store_.Exists(r.name.c_str())) {
                // No old content means the file did not exist before, so undoing is deleting.
                store_.Delete(r.name.c_str());
            }
            r.replaced = false;
        } catch (const RunError& e) {
            // Only the first failure is kept for the message; the loop goes on, so the remaining
            // files are still tried.
            if (lost.empty()) lost = "the old " + r.name + " could not be put back: " + Problem(e);
        }
    }
    return lost;
}

}  // namespace tabulon::cli
