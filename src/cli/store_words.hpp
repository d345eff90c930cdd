#pragma once
// The store's looks and failures as the command line says them: the file
// and the system's error text, or what went wrong at which step.

#include <string>

#include "store/file_look.hpp"
#include "store/file_replacer.hpp"

namespace tabulon::cli {

// "name: the system's error text", or "name: not a regular file"; for a
// look that failed.
std::string LookProblem(const FileLook& look);

// What a store error code stands for, in a few words.
std::string CodeProblem(int code);

// A replacement's failure, and whether the card files are unchanged.
std::string ReplaceProblem(const ReplaceFailure& failure);

}  // namespace tabulon::cli
