#pragma once
// The store's looks at the card files as the command line says them: the
// file and the system's error text.

#include <string>

#include "store/file_look.hpp"

namespace tabulon::cli {

// "name: the system's error text", or "name: not a regular file"; for a
// look that failed.
std::string LookProblem(const FileLook& look);

}  // namespace tabulon::cli
