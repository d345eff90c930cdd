// The commands, in the order --help lists them: each is defined in its own
// file (NAME_command.cpp) and listed here once.

#include "cli/command.hpp"
#include "cli/commands.hpp"

namespace tabulon::cli {

std::string_view OperandWord(Operands operands) {
    switch (operands) {
        case Operands::None:
            return "";
        case Operands::File:
            return "FILE|-";
        case Operands::Text:
            return "TEXT";
        case Operands::Numbers:
            return "N...";
    }
    return "";
}

std::span<const Command* const> Commands() {
    static constexpr const Command* kAll[] = {
        &kExportCommand, &kImportCommand, &kFindCommand,
        &kDeleteCommand, &kPrintCommand,  &kCheckCommand,
    };
    return kAll;
}

}  // namespace tabulon::cli
