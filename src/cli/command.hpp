#pragma once
// A command of the command line and the options it takes, as one entry each:
// the parser, --help and the program's entry point all read these, so a
// command is its own file and one line in the table (command_table.cpp),
// and an option one entry in options.cpp.

#include <span>
#include <string>
#include <string_view>

#include "cli/arguments.hpp"

namespace tabulon::cli {

struct Option {
    std::string_view name;   // "--delimiter"
    std::string_view value;  // what follows it, "C"; empty for a switch
    std::string_view needs;  // the value in words, for "--delimiter needs one character"
    std::string_view help;   // its text in --help; each line after the first indented
    // Takes the option's value (empty for a switch) into the arguments;
    // returns a usage error without "tabulon: ", or "" when the value is good.
    std::string (*take)(Arguments& a, std::string_view value);
};

// What a command takes after its options: the parser takes them by this,
// --help writes their word after the synopsis, and the shell completions
// complete them by it.
enum class Operands {
    None,
    File,     // one: FILE, or - for standard input (Arguments::file)
    Text,     // one: TEXT, any word (Arguments::text)
    Numbers,  // one or more: card numbers N or ranges N-M (Arguments::cards)
};

// The operands' word in --help and the completions: "FILE|-", "TEXT",
// "N..."; empty for None.
std::string_view OperandWord(Operands operands);

struct Command {
    std::string_view name;      // "export"
    std::string_view synopsis;  // its options in --help, one line per line; the
                                // operand's word is written after them
    std::string_view summary;   // what it does, in a few words
    std::span<const Option* const> options;
    Operands operands = Operands::None;
    // What the options together must satisfy, once all are read: a usage
    // error without "tabulon: ", or "". nullptr when anything goes.
    std::string (*check)(const Arguments& a) = nullptr;
    // Runs it on the card files of the current directory: the exit status.
    int (*run)(const Arguments& a) = nullptr;
};

// Every command, in the order --help lists them.
std::span<const Command* const> Commands();

}  // namespace tabulon::cli
