#include "cli/card_snapshot.hpp"

#include <sys/stat.h>
#include <time.h>

#include <string>

#include "cli/command_failure.hpp"
#include "cli/file_replacer.hpp"
#include "store/card_store.hpp"

namespace tabulon::cli {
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
        titleFile_.reset();
        records_.emplace(dirfd, fs, kRecordFile);
        if (withTitles) titleFile_.emplace(dirfd, fs, kTitleFile);
        // Looked at while both names are known to lead to the files opened
        // (between the second open and the first check), so that it speaks
        // of the state they stand for.
        const bool importUnderWay = withTitles && (ImportWorkFileStands(dirfd, fs, kRecordFile) ||
                                                   ImportWorkFileStands(dirfd, fs, kTitleFile));
        if (!records_->StillNamed(dirfd)) continue;
        if (titleFile_ && !titleFile_->StillNamed(dirfd)) continue;
        // A work file that outlasts every try is taken for one an
        // interrupted import left: the files have stood still meanwhile.
        if (importUnderWay && attempt + 1 < kTries) continue;
        titles_ = FieldTitles{};
        if (titleFile_) titleFile_->ReadAt(0, titles_.bytes.data(), titles_.bytes.size());
        return;
    }
    throw CommandFailure{std::string(kRecordFile) +
                         (withTitles ? " and " + std::string(kTitleFile) + " were" : " was") +
                         " replaced again and again while being read; try again"};
}

}  // namespace tabulon::cli
