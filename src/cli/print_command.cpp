// print: every card to the printer TABULON_PRINTER names, as PRINT prints
// them, without the screen and the question; a failure's cause on stderr.

#include <fcntl.h>

#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "cli/commands.hpp"
#include "cli/print_every_card.hpp"
#include "printing/printer.hpp"

namespace tabulon::cli {

int RunPrint(const Arguments&) {
    // Ctrl+C, SIGTERM and the like are only noted, so that the printing
    // stops a print command before it takes a cut job for a whole one.
    const ExitSignalHandlers exitSignals;
    PrinterChannel printer;
    const int status = PrintEveryCard(AT_FDCWD, PosixFileSystem(), printer);
    return PendingExitSignal() != 0 ? StatusAfterSignal(PendingExitSignal()) : status;
}

const Command kPrintCommand{
    "print", "", "every card to the printer, causes on stderr", {}, false, nullptr, RunPrint};

}  // namespace tabulon::cli
