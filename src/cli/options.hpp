#pragma once
// The options the commands take, each defined once; a command lists those
// it takes in its entry.

#include "cli/command.hpp"

namespace tabulon::cli {

extern const Option kDelimiterOption;
extern const Option kNoHeaderOption;
extern const Option kColumnsOption;
extern const Option kTitlesFromHeaderOption;
extern const Option kEncodingOption;
extern const Option kTransliterateOption;
extern const Option kQuoteAllOption;
extern const Option kJoinLinesOption;
extern const Option kReplaceOption;
extern const Option kTruncateOption;
extern const Option kDryRunOption;
extern const Option kFormatOption;

// Every option, in the order --help lists them.
std::span<const Option* const> Options();

}  // namespace tabulon::cli
