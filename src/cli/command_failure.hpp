#pragma once
// Why a command could not do its work, as the command line refuses it: a
// RunError whose cause is the whole line for standard error (without the
// "tabulon: " that goes first), and exit status 1. Failures of the card
// files come up as the store raised them, with their file and cause.

#include <string>

#include "base/run_error.hpp"

namespace tabulon::cli {

struct CommandFailure : RunError {
    explicit CommandFailure(std::string line)
        : RunError(code::kCommandRefused, "", std::move(line)) {}
};

// "name: the system's error text", for a failed system call on a file.
std::string FileProblem(const std::string& name, int err);

}  // namespace tabulon::cli
