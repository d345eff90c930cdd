// export: every card as CSV on standard output, a header row of titles
// first, read from the card files of the current directory.

#include <fcntl.h>

#include "cli/commands.hpp"
#include "cli/export_cards.hpp"
#include "cli/output.hpp"

namespace tabulon::cli {

int RunExport(const Arguments& a) {
    Output output;
    return ExportCards(AT_FDCWD, PosixFileSystem(), a, output);
}

}  // namespace tabulon::cli
