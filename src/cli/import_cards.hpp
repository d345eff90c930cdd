#pragma once
// Import's work on a card directory, without the command line around it:
// the whole input checked first, then the cards added where ADD RECORD
// would put the next one (or put in place of all of them), the counter
// following, through work files renamed over the card files in an order
// that never leaves the counter ahead of the cards.

#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/column_list.hpp"
#include "cli/transfer_options.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

struct ImportOutcome {
    int added = 0;
    int first = 0;    // the number of the first card added
    int counter = 0;  // the counter afterwards
    bool titlesSet = false;
    int joined = 0;                  // values whose line breaks were joined
    std::vector<std::string> notes;  // for standard error, one line each
};

// The caller holds the directory lock, unless it is a dry run, which writes
// nothing. The input is read whole, or as far as the card limit or a broken
// quote; an input of no bytes is refused. Throws InputRefused for the input
// (every refused value with its line and column), ColumnError for columns
// it does not have, CommandFailure for the card files or an input that
// cannot be read; either way nothing has changed.
ImportOutcome ImportCards(int dirfd, FileSystem& fs, ByteSource& bytes,
                          const TransferOptions& options);

}  // namespace tabulon::cli
