#pragma once
// The record file and the title file as they stood together at one moment,
// for a command that reads them without the directory lock while an import
// may replace them. An import puts a new file in place by renaming its work
// file over the name, so a file held open keeps the content it had: the two
// are kept once, with both open, each name still leads to the file opened
// and no fresh work file stands beside them (an import between its renames
// has put one file in place, not yet the other). Otherwise they are opened
// again after a pause, a bounded number of times.

#include <optional>

#include "cli/read_only_file.hpp"
#include "store/field_titles.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

class CardSnapshot {
  public:
    // Without titles the title file is not opened and titles() is all code 0.
    // Throws CommandFailure when a file cannot be read, or when the files
    // were replaced again at every try.
    CardSnapshot(int dirfd, FileSystem& fs, bool withTitles);

    ReadOnlyFile& records() { return *records_; }
    // Code 0 where nothing was written, as the program reads them.
    const FieldTitles& titles() const { return titles_; }

  private:
    std::optional<ReadOnlyFile> records_;
    std::optional<ReadOnlyFile> titleFile_;
    FieldTitles titles_;
};

}  // namespace tabulon::cli
