#pragma once
// The command line as the user typed it: tabulon [-C DIR] [COMMAND ...].
// Parsing touches nothing; a usage error is a message for standard error.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabulon::cli {

struct Command;

// What the program is asked to do.
enum class Task { Screen, Command, Help, Version };

// The format --format names; Unsaid when it is not given.
enum class FileFormat { Unsaid, Csv, Vcard };

struct Arguments {
    Task task = Task::Screen;
    const Command* command = nullptr;  // with Task::Command
    std::string directory;             // -C DIR; empty for the current directory
    char delimiter = ',';
    bool header = true;
    bool replace = false;
    bool truncate = false;
    bool dryRun = false;
    bool joinLines = false;
    bool titlesFromHeader = false;
    std::optional<std::string> columns;  // --columns LIST, as given
    std::string encoding;                // import's character set; empty for UTF-8
    FileFormat format = FileFormat::Unsaid;
    std::string file;  // a command's FILE; "-" for standard input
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
