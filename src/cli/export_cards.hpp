#pragma once
// Export's work on a card directory, without the command line around it:
// every card FIND and PRINT go through as CSV, a header row of titles first,
// all from one state of the record and title files. It only reads, opens
// nothing for writing and takes no lock, so it works while TABULON is open
// in the directory.

#include "cli/output.hpp"
#include "cli/transfer_options.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

// Writes to `output` as `options` say, and what went wrong on standard
// error; returns the exit status.
int ExportCards(int dirfd, FileSystem& fs, const TransferOptions& options, Output& output);

}  // namespace tabulon::cli
