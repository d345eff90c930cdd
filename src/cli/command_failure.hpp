#pragma once
// Why a command could not do its work: one line for standard error (without
// the "tabulon: " that goes first), and exit status 1.

#include <string>

namespace tabulon::cli {

struct CommandFailure {
    std::string message;
};

// "name: the system's error text", for a failed system call on a file.
std::string FileProblem(const std::string& name, int err);

}  // namespace tabulon::cli
