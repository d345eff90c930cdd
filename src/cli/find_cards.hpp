#pragma once
// Find's work on a card directory, without the command line around it: the
// cards FIND RECORD shows for a text (the same fields, the same folding of
// case: store/card_match.hpp), in card order, written as export writes
// them. It only reads, like export, and takes no lock. Its statuses are
// grep's: 0 some card written, 1 none, 2 an error.

#include <optional>
#include <string>
#include <string_view>

#include "cli/output.hpp"
#include "cli/transfer_options.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

inline constexpr int kFound = 0;
inline constexpr int kNoneFound = 1;
inline constexpr int kFindError = 2;

// The text as FIND would hold it typed, in code page 437 (its letters
// composed first, as import composes a value). nullopt, with why in
// `problem`, for a text no card can hold: not UTF-8, a line break, a
// character code page 437 lacks.
std::optional<std::string> SearchCodes(std::string_view utf8, std::string& problem);

// Writes the cards holding `utf8` to `output`, says what went wrong on
// standard error, and returns the status.
int FindCards(int dirfd, FileSystem& fs, std::string_view utf8, const TransferOptions& options,
              Output& output);

}  // namespace tabulon::cli
