/*
 * Moves new file contents into place in two phases. Prepare, PrepareCounter, or WriteAsTheyCome
 * followed by PrepareWritten, put the content in work files and append a step to files_; Commit
 * then renames in that order and marks each step as replaced. When a step of Commit fails, PutBack
 * walks the marked steps backwards. Until committed_ is set, the destructor removes the work files
 * still there. Since the work files share the store's second slot, a streamed file must be
 * finished with PrepareWritten before another is prepared.
 */
#include "store/file_replacer.hpp"

#include <algorithm>

#include "base/run_error.hpp"
#include "store/leftovers.hpp"

namespace tabulon {

namespace {

constexpr const char* kUnchanged = " (the card files are unchanged)";

// Why a step failed, in the system's words where the store had them.
std::string Why(const RunError& e) {
    return e.cause().empty() ? e.what() : e.cause();
}

// A step's failure said whole: what was being done to which file, and why.
[[noreturn]] void Fail(const RunError& e, const std::string& doing, const std::string& after) {
    // The file argument stays empty because `doing` already names the file.
    throw RunError(e.code(), "", doing + ": " + Why(e) + after);
}

}  // namespace

// Each full block of cards written on at the end of the work file.
class FileReplacer::WorkFileSink : public CardSink {
  public:
    WorkFileSink(CardStore& store, std::string work)
        : CardSink(kCardsPerBlock), store_(store), work_(std::move(work)) {}

  private:
    void HandOn(std::string_view cards) override {
        try {
            store_.WritePiece(Slot::Second, offset_, cards.data(), cards.size());
        } catch (const RunError& e) {
            Fail(e, "writing " + work_, kUnchanged);
        }
        offset_ += static_cast<long>(cards.size());
    }

    CardStore& store_;
    std::string work_;
    long offset_ = 0;
};

void FileReplacer::RemoveLeftovers() {
    for (const WorkFileName& work : WorkFiles()) {
        if (work.of == WorkFileOf::Sort) continue;  // SORT's may be the only copy of the cards
        try {
            if (store_.Exists(work.name.c_str())) store_.Delete(work.name.c_str());
        } catch (const RunError& e) {
            Fail(e, "removing the leftover work file " + work.name, kUnchanged);
        }
    }
}

FileReplacer::FileReplacer(CardStore& store) : store_(store) {}

FileReplacer::~FileReplacer() {
    if (committed_) return;
    // A file still being streamed is not in files_ yet, so writing_ is the only trace of its work
    // file.
    if (!writing_.empty()) Discard({writing_, std::nullopt, std::nullopt});
    for (const Replacement& r : files_) Discard(r);
}

// Errors are swallowed because this runs in the destructor and while another failure is being
// reported. The slot is closed first, as a failed write can leave the work file open in it.
void FileReplacer::Discard(const Replacement& r) {
    try {
        store_.Close(Slot::Second);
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

void FileReplacer::CreateWork(const std::string& name) {
    const std::string work = WorkFileFor(name);
    if (store_.Exists(work.c_str())) store_.Delete(work.c_str());
    // A file of one-byte records: any content.
    store_.CreateRecords(Slot::Second, work.c_str(), 1);
}

void FileReplacer::WriteWork(const std::string& name, const std::string& bytes) {
    CreateWork(name);
    // In one synced write.
    if (!bytes.empty()) store_.WriteRaw(Slot::Second, 0, bytes.data(), bytes.size());
    store_.Close(Slot::Second);
}

void FileReplacer::Prepare(const char* name, std::string bytes, std::optional<std::string> old) {
    Replacement r{name, std::move(old), std::nullopt};
    try {
        WriteWork(r.name, bytes);
    } catch (const RunError& e) {
        // r is not in files_ yet, so the destructor would not find this work file.
        Discard(r);
        Fail(e, "writing " + WorkFileFor(r.name), kUnchanged);
    }
    files_.push_back(std::move(r));
}

CardSink& FileReplacer::WriteAsTheyCome(const char* name) {
    writing_ = name;
    const std::string work = WorkFileFor(writing_);
    try {
        CreateWork(writing_);
    } catch (const RunError& e) {
        Fail(e, "writing " + work, kUnchanged);
    }
    sink_ = std::make_unique<WorkFileSink>(store_, work);
    return *sink_;
}

void FileReplacer::PrepareWritten(std::optional<std::string> old) {
    // Hands on the last, partly filled block, so it must come before the sync. If anything here
    // fails, writing_ stays set and the destructor removes the work file.
    sink_->Finish();
    try {
        store_.SyncData(Slot::Second);
        store_.Close(Slot::Second);
    } catch (const RunError& e) {
        Fail(e, "writing " + WorkFileFor(writing_), kUnchanged);
    }
    files_.push_back({writing_, std::move(old), std::nullopt});
    writing_.clear();
}

void FileReplacer::PrepareCounter(std::int16_t value, std::optional<std::string> old) {
    Replacement r{kCounterFile, std::move(old), value};
    // The work file of an earlier counter step is still to be renamed.
    if (EarlierCounter(files_.size()) == nullptr) {
        try {
            store_.PrepareCounter(value);
        } catch (const RunError& e) {
            Fail(e, "writing " + WorkFileFor(r.name), kUnchanged);
        }
    }
    files_.push_back(std::move(r));
}

const FileReplacer::Replacement* FileReplacer::EarlierCounter(std::size_t i) const {
    // Finds the nearest counter step before i: for i = 3 it tries 2, 1, 0. PrepareCounter passes
    // the full size to search every step so far.
    for (std::size_t j = std::min(i, files_.size()); j-- > 0;)
        if (files_[j].counter) return &files_[j];
    return nullptr;
}

// A rename takes the work file's name away, so its absence after a failed Rename means the new
// content is already in place.
bool FileReplacer::WorkFileGone(const Replacement& r) {
    try {
        return !store_.Exists(WorkFileFor(r.name).c_str());
    } catch (const RunError&) {
        return true;  // not known: putting the old content back is safe either way
    }
}

void FileReplacer::Commit() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Replacement& r = files_[i];
        try {
            if (r.counter) {
                store_.CommitCounter();  // when it fails, nothing was renamed
                // Marked before the directory sync, so that a failing sync still gets the counter
                // put back.
                r.replaced = true;
                store_.SyncDirectory();
                // The next counter step's work file, now that the name is free.
                for (std::size_t j = i + 1; j < files_.size(); ++j) {
                    if (!files_[j].counter) continue;
                    store_.PrepareCounter(*files_[j].counter);
                    break;
                }
            } else {
                store_.Rename(WorkFileFor(r.name).c_str(), r.name.c_str());
                r.replaced = true;
            }
        } catch (const RunError& e) {
            // A rename that went through before its directory sync failed
            // is put back too.
            if (!r.counter) r.replaced = WorkFileGone(r);
            const std::string lost = PutBack();
            Fail(e, "replacing " + r.name, lost.empty() ? kUnchanged : "; and " + lost);
        }
    }
    // Reached only when every step went through; otherwise the destructor still removes the
    // remaining work files.
    committed_ = true;
}

void FileReplacer::PutBackOne(std::size_t i) {
    const Replacement& r = files_[i];
    if (r.counter) {
        // With old content A and counter steps 5 and then 7, undoing the second writes 5 again;
        // undoing the first finds no earlier step and restores A from r.old.
        if (const Replacement* earlier = EarlierCounter(i)) {
            store_.ReplaceCounter(*earlier->counter);
            return;
        }
    }
    if (r.old) {
        WriteWork(r.name, *r.old);
        store_.Rename(WorkFileFor(r.name).c_str(), r.name.c_str());
    } else if (store_.Exists(r.name.c_str())) {
        store_.Delete(r.name.c_str());
    }
}

std::string FileReplacer::PutBack() {
    // Last replaced first, so the files pass back through the same states Commit took them
    // through.
    for (std::size_t i = files_.size(); i-- > 0;) {
        Replacement& r = files_[i];
        if (!r.replaced) continue;
        try {
            PutBackOne(i);
            r.replaced = false;
        } catch (const RunError& e) {
            return "the old " + r.name + " could not be put back: " + Why(e);
        }
    }
    return "";
}

}  // namespace tabulon
