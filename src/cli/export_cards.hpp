#pragma once
// Export's work on a card directory, without the command line around it:
// every card FIND and PRINT go through as CSV, a header row of titles first,
// all from one state of the record and title files. It only reads, opens
// nothing for writing and takes no lock, so it works while TABULON is open
// in the directory.

#include <functional>
#include <string>

#include "cli/output.hpp"
#include "cli/transfer_options.hpp"
#include "store/card_record.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

// Writes to `output` as `options` say, and what went wrong on standard
// error; returns the exit status.
int ExportCards(int dirfd, FileSystem& fs, const TransferOptions& options, Output& output);

// Whether a card goes out; each is offered in card order.
using CardChoice = std::function<bool(const CardRecord&)>;

struct ExportOutcome {
    int status = 0;
    int written = 0;  // cards written (those without a row in the format are not)
};

// The same for the cards `choose` takes, numbered as they are in the file.
ExportOutcome ExportChosenCards(int dirfd, FileSystem& fs, const TransferOptions& options,
                                Output& output, const CardChoice& choose);

// What export's options together must satisfy (the commands that write as
// export writes check them too): a usage error, or "".
std::string ExportOptionsProblem(const TransferOptions& options);

}  // namespace tabulon::cli
