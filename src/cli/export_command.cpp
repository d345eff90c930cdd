// export: every card as CSV on standard output, a header row of titles
// first, read from the card files of the current directory.

#include <fcntl.h>

#include "cli/commands.hpp"
#include "cli/export_cards.hpp"
#include "cli/options.hpp"
#include "cli/output.hpp"

namespace tabulon::cli {

int RunExport(const Arguments& a) {
    Output output;
    return ExportCards(AT_FDCWD, PosixFileSystem(), a, output);
}

namespace {
constexpr const Option* kExportOptions[] = {&kDelimiterOption, &kNoHeaderOption, &kColumnsOption};
}  // namespace

const Command kExportCommand{"export",
                             "[--delimiter C] [--no-header] [--columns LIST]",
                             "cards to standard output as CSV",
                             kExportOptions,
                             false,
                             nullptr,
                             RunExport};

}  // namespace tabulon::cli
