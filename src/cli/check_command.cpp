// check: the card files read and reported on, one line each, without
// changing anything. Status 0 when all is well, 1 when something needs
// attention.

#include <fcntl.h>

#include "cli/check_cards.hpp"
#include "cli/commands.hpp"
#include "cli/output.hpp"

namespace tabulon::cli {

int RunCheck(const Arguments&) {
    Output output;
    return CheckCards(AT_FDCWD, PosixFileSystem(), output);
}

const Command kCheckCommand{
    "check", "", "the card files' health, a report and status", {}, false, nullptr, RunCheck};

}  // namespace tabulon::cli
