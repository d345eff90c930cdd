#pragma once
// print's work on a card directory, without the command line around it:
// every card to the printer as PRINT prints them, under the directory
// lock, a failure's cause on standard error.

#include "store/file_system.hpp"

namespace tabulon {
class PrinterChannel;
}  // namespace tabulon

namespace tabulon::cli {

// Returns the exit status; a request to end the program ends the printing
// after the card under way, with its status.
int PrintEveryCard(int dirfd, FileSystem& fs, PrinterChannel& printer);

}  // namespace tabulon::cli
