#pragma once
// Import's work on a card directory, without the command line around it:
// the whole input checked first, then the cards added where ADD RECORD
// would put the next one (or put in place of all of them), the counter
// following, through work files renamed over the card files in an order
// that never leaves the counter ahead of the cards.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/column_list.hpp"
#include "cli/input_format.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

struct ImportOptions {
    char delimiter = ',';
    bool header = true;
    bool replace = false;
    bool truncate = false;
    bool dryRun = false;
    bool joinLines = false;
    std::optional<ColumnList> columns;  // each field's source column
    bool titlesFromHeader = false;      // the chosen columns' names become the titles
    std::string characterSet;           // of the input, when not UTF-8
    InputFormat format = InputFormat::Csv;
};

struct ImportOutcome {
    int added = 0;
    int first = 0;    // the number of the first card added
    int counter = 0;  // the counter afterwards
    bool titlesSet = false;
    bool vcard = false;              // the input was vCard
    int joined = 0;                  // values whose line breaks were joined
    std::vector<std::string> notes;  // for standard error: titles cut
};

// The caller holds the directory lock, unless it is a dry run, which writes
// nothing. The input is read only as far as the first thing wrong in it; an
// input of no bytes is refused. Throws CsvError for the input (its line and
// column), ColumnError for columns it does not have, CommandFailure for the
// card files or an input that cannot be read; either way nothing has
// changed.
ImportOutcome ImportCards(int dirfd, FileSystem& fs, ByteSource& bytes,
                          const ImportOptions& options);

}  // namespace tabulon::cli
