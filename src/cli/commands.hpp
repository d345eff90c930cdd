#pragma once
// The commands, each on the card files of the current directory (main has
// gone to -C's directory first). Each returns the exit status; messages go
// to standard error as single lines that start with "tabulon: ".

#include "cli/arguments.hpp"

namespace tabulon::cli {

int RunExport(const Arguments& a);
int RunImport(const Arguments& a);
int RunPrint(const Arguments& a);
int RunCheck(const Arguments& a);

// Standard error, one line: "tabulon: " and the message.
void Say(const std::string& message);

}  // namespace tabulon::cli
