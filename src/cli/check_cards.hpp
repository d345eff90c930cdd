#pragma once
// check's work on a card directory, without the command line around it:
// the facts of the card files put into words, one line each, without
// changing anything and without taking the lock.

#include "cli/output.hpp"
#include "store/file_system.hpp"

namespace tabulon::cli {

// Writes the report to `output`; returns the exit status: 0 when all is
// well, 1 when something needs attention (or the output failed).
int CheckCards(int dirfd, FileSystem& fs, Output& output);

}  // namespace tabulon::cli
