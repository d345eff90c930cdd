#pragma once
// Import's work on a card directory, without the command line around it:
// the whole input checked first, then the cards added where ADD RECORD
// would put the next one (the store's append plan) or put in place of all
// of them, the counter following (the store's replacement of every card).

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
    bool vcard = false;              // the input was vCard
    int joined = 0;                  // values whose line breaks were joined
    std::vector<std::string> notes;  // for standard error, one line each
};

class CardReader;

// The cards a reader yields, added or put in place of every card (replace);
// of the options only replace, dryRun and titlesFromHeader count here. The
// caller holds the directory lock, unless it is a dry run, which writes
// nothing. The input is read only as far as the reader needs; an input of no
// bytes is refused. Throws the reader's errors for the input, CommandFailure
// for the card files or an input that cannot be read; either way nothing has
// changed.
ImportOutcome ImportCards(int dirfd, FileSystem& fs, CardReader& reader,
                          const TransferOptions& options);

// The same for CSV or vCard, as options.format says or, when it does not,
// the input's first bytes: throws InputRefused for the input (every
// refused value with its line and column), ColumnError for columns it does
// not have.
ImportOutcome ImportCards(int dirfd, FileSystem& fs, ByteSource& bytes,
                          const TransferOptions& options);

}  // namespace tabulon::cli
