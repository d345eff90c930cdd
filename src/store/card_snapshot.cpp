#include "store/card_snapshot.hpp"

#include <sys/stat.h>
#include <time.h>

#include <string>

#include "base/run_error.hpp"
#include "store/card_store.hpp"

namespace tabulon {
namespace {

// An import replaces its files within milliseconds; each try after the
// first waits a little, so that the tries outlast an import's renames.
constexpr int kTries = 100;
constexpr long kPauseNanoseconds = 10'000'000;

void Pause() {
    timespec pause{0, kPauseNanoseconds};
    while (::nanosleep(&pause, &pause) != 0) {
    }
}

// An import writes its work files, then renames them over the card files
// one after another: while one of them still stands, the files may be half
// old, half new. One written longer ago than an import takes between its
// renames was left by an interrupted import.
constexpr int kWorkFileSeconds = 10;

bool ImportWorkFileStands(int dirfd, FileSystem& fs, const char* name) {
    struct stat st {};
    if (fs.StatAt(dirfd, WorkFileFor(name).c_str(), &st) != 0) return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec < kWorkFileSeconds;  // one from the future too
}

}  // namespace

CardSnapshot::CardSnapshot(int dirfd, FileSystem& fs, bool withTitles) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) Pause();
        try {
            if (TryOnce(dirfd, fs, withTitles, attempt + 1 == kTries)) return;
        } catch (const RunError&) {
            // Noted in the look of the file that failed.
        }
        for (const std::optional<ReadOnlyFile>* file : {&records_, &titleFile_}) {
            if (*file && (*file)->look().failed()) {
                failed_ = (*file)->look();
                return;
            }
        }
    }
    unsettled_ = true;
}

bool CardSnapshot::TryOnce(int dirfd, FileSystem& fs, bool withTitles, bool lastTry) {
    titleFile_.reset();
    records_.emplace(dirfd, fs, kRecordFile);
    if (records_->look().failed()) return false;
    if (withTitles) {
        titleFile_.emplace(dirfd, fs, kTitleFile);
        if (titleFile_->look().failed()) return false;
    }
    // Looked at while both names are known to lead to the files opened
    // (between the second open and the first check), so that it speaks of
    // the state they stand for.
    const bool importUnderWay = withTitles && (ImportWorkFileStands(dirfd, fs, kRecordFile) ||
                                               ImportWorkFileStands(dirfd, fs, kTitleFile));
    if (!records_->StillNamed(dirfd)) return false;
    if (titleFile_ && !titleFile_->StillNamed(dirfd)) return false;
    // A work file that outlasts every try is taken for one an interrupted
    // import left: the files have stood still meanwhile.
    if (importUnderWay && !lastTry) return false;
    titles_ = FieldTitles{};
    if (titleFile_) titleFile_->ReadAt(0, titles_.bytes.data(), titles_.bytes.size());
    return true;
}

}  // namespace tabulon
