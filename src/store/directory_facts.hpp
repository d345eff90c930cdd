#pragma once
// What the card directory holds, as one value: the record file and its
// cards (whole, numbered, a partial last card, too many to number), the
// counter file and what it holds, the title file, and the work files that
// interrupted operations leave. Gathered through the file-system seam
// without changing anything and without the directory lock, so that the
// reports and refusals of every reader and writer come from the same facts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "store/file_look.hpp"
#include "store/file_system.hpp"
#include "store/leftovers.hpp"
#include "store/record_count.hpp"

namespace tabulon {

// What the counter file holds, when it is there and can be opened.
enum class CounterState { Missing, Number, Empty, NotANumber, Unreadable };

// What the title file holds: the thirteen titles, none yet, or a length
// that is neither.
enum class TitleState { Missing, Empty, Whole, WrongSize };

struct WorkFileLook {
    WorkFileOf of;
    FileLook look;
};

struct DirectoryFacts {
    FileLook recordFile;
    RecordCount cards;  // none when the record file is missing or cannot be read
    FileLook counterFile;
    CounterState counter = CounterState::Missing;
    std::int16_t counterValue = 0;  // when a Number
    FileLook titleFile;
    std::array<WorkFileLook, 4> workFiles;  // in the order of WorkFiles()

    // For a title file that is missing or regular.
    TitleState titles() const;
    const FileLook& sortWorkFile() const { return workFiles[0].look; }
    // SORT's work file, a regular file, holds the only copy of the cards
    // (see leftovers.hpp; a record file that cannot be read counts no card:
    // a reader refuses it first).
    bool SortCopyOnly() const;
};

// A look at every card file that reads only a few bytes of each, whatever
// its size: its first and last byte (so that one that opens but cannot be
// read shows it) and the counter's first number.
DirectoryFacts LookAtCardFiles(int dirfd, FileSystem& fs);

// The record, counter and title files read whole, for a writer that keeps
// what they hold or puts it back after a failure.
struct CardFileContents {
    std::optional<std::string> records, counter, titles;  // nullopt: none, or unreadable
};

struct CardFilesRead {
    DirectoryFacts facts;  // of the contents read, and a look at the work files
    CardFileContents contents;
};

CardFilesRead ReadCardFiles(int dirfd, FileSystem& fs);

}  // namespace tabulon
