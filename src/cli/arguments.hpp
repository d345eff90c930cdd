#pragma once
// The command line as the user typed it: tabulon [-C DIR] [COMMAND ...].
// Parsing touches nothing; a usage error is a message for standard error.

#include <span>
#include <string>
#include <string_view>

#include "cli/transfer_options.hpp"

namespace tabulon::cli {

struct Command;

// What the program is asked to do.
enum class Task { Screen, Command, Help, Version };

struct Arguments {
    Task task = Task::Screen;
    const Command* command = nullptr;  // with Task::Command
    std::string directory;             // -C DIR; empty for the current directory
    TransferOptions transfer;          // import's and export's options
    std::string file;                  // a command's FILE; "-" for standard input
};

struct ParsedArguments {
    Arguments arguments;
    std::string error;  // a usage error, the hint included; empty when none
};

// args: the arguments after the program's name.
ParsedArguments ParseArguments(std::span<const std::string_view> args);

// The usage text for --help, and the version line for --version.
std::string_view UsageText();
std::string VersionText();

// The one-line usage error for `what`, with the hint to --help (said with Say).
std::string UsageError(std::string_view what);

}  // namespace tabulon::cli
