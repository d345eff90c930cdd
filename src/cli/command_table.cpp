// The commands, in the order --help lists them: each is defined in its own
// file (NAME_command.cpp) and listed here once.

#include "cli/command.hpp"
#include "cli/commands.hpp"

namespace tabulon::cli {

std::span<const Command* const> Commands() {
    static constexpr const Command* kAll[] = {
        &kExportCommand,
        &kImportCommand,
        &kPrintCommand,
        &kCheckCommand,
    };
    return kAll;
}

}  // namespace tabulon::cli
