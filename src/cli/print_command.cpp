// print: every card to the printer TABULON_PRINTER names, as PRINT prints
// them, without the screen and the question; a failure's cause on stderr.

#include <fcntl.h>

#include <cerrno>

#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "base/run_error.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/read_only_file.hpp"
#include "printing/print_cards.hpp"
#include "printing/printer.hpp"
#include "store/card_store.hpp"
#include "store/directory_lock.hpp"

namespace tabulon::cli {
namespace {

// A failure of the card files, which have no cause text of their own.
std::string CardFileProblem(int code) {
    switch (code) {
        case code::kOverflow:
            return std::string(kRecordFile) + ": more than " + std::to_string(kMaxRecordNumber) +
                   " cards; those past it have no number and were not printed";
        case code::kPermissionDenied:
            return "the card files: permission denied";
        case code::kDiskFull:
            return "the card files: the disk is full";
        default:
            return "the card files cannot be read";
    }
}

int Print() {
    DirectoryLock lock(AT_FDCWD);
    if (lock.error() == EWOULDBLOCK) {
        Say(std::string(kDirectoryInUse));
        return 1;
    }
    try {
        // With no record file there is nothing to print, and a command that
        // prints should not leave new card files behind.
        if (!ReadOnlyFile(AT_FDCWD, PosixFileSystem(), kRecordFile).exists()) return 0;
    } catch (const CommandFailure& f) {
        Say(f.message);
        return 1;
    }

    CardStore store(AT_FDCWD);
    PrinterChannel printer;
    try {
        PrintCards(store, printer, [] { return false; });
        store.CloseAll();
        return 0;
    } catch (const RunError& e) {
        Say(e.cause().empty() ? CardFileProblem(e.code()) : e.what());
        return 1;
    } catch (const ProgramExit& e) {
        return e.status;
    }
}

}  // namespace

int RunPrint(const Arguments&) {
    // Ctrl+C, SIGTERM and the like are only noted, so that the printing
    // stops a print command before it takes a cut job for a whole one.
    const ExitSignalHandlers exitSignals;
    const int status = Print();
    return PendingExitSignal() != 0 ? StatusAfterSignal(PendingExitSignal()) : status;
}

const Command kPrintCommand{
    "print", "", "every card to the printer, causes on stderr", {}, false, nullptr, RunPrint};

}  // namespace tabulon::cli
