#pragma once
// The commands, each defined in its own file, on the card files of the
// current directory (main has gone to -C's directory first). Each run
// returns the exit status; messages go to standard error as single lines
// that start with "tabulon: ".

#include <string>

#include "base/say.hpp"
#include "cli/command.hpp"

namespace tabulon::cli {

extern const Command kExportCommand;
extern const Command kImportCommand;
extern const Command kPrintCommand;
extern const Command kCheckCommand;

int RunExport(const Arguments& a);
int RunImport(const Arguments& a);
int RunPrint(const Arguments& a);
int RunCheck(const Arguments& a);

}  // namespace tabulon::cli
