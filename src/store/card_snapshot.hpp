#pragma once
// The record file and the title file as they stood together at one moment,
// for a reader that takes no directory lock while an import may replace
// them. An import puts a new file in place by renaming its work file over
// the name, so a file held open keeps the content it had: the two are kept
// once, with both open, each name still leads to the file opened and no
// fresh work file stands beside them (an import between its renames has put
// one file in place, not yet the other). Otherwise they are opened again
// after a pause, a bounded number of times.

#include <optional>

#include "store/field_titles.hpp"
#include "store/file_look.hpp"
#include "store/file_system.hpp"
#include "store/read_only_file.hpp"

namespace tabulon {

class CardSnapshot {
  public:
    // Without titles the title file is not opened and titles() is all code
    // 0. Never raises: failed() or unsettled() say when the files could not
    // be taken.
    CardSnapshot(int dirfd, FileSystem& fs, bool withTitles);

    // The look of the file that could not be read, or nullptr.
    const FileLook* failed() const { return failed_ ? &*failed_ : nullptr; }
    // The files were replaced again at every try.
    bool unsettled() const { return unsettled_; }

    // Once taken: the record file, open (or missing) as it stood.
    ReadOnlyFile& records() { return *records_; }
    // Code 0 where nothing was written, as the program reads them.
    const FieldTitles& titles() const { return titles_; }

  private:
    bool TryOnce(int dirfd, FileSystem& fs, bool withTitles, bool lastTry);

    std::optional<ReadOnlyFile> records_;
    std::optional<ReadOnlyFile> titleFile_;
    FieldTitles titles_;
    std::optional<FileLook> failed_;
    bool unsettled_ = false;
};

}  // namespace tabulon
