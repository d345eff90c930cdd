// export: every card as CSV on standard output, a header row of titles
// first, or as vCard 3.0, read from the card files of the current
// directory.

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
constexpr const Option* kExportOptions[] = {&kDelimiterOption, &kNoHeaderOption, &kColumnsOption,
                                            &kFormatOption};

std::string CheckExport(const Arguments& a) {
    if (a.format == FileFormat::Vcard && !a.header)
        return "--no-header is for CSV; a vCard has no header row";
    if (a.format == FileFormat::Vcard && a.delimiter != ',') return "--delimiter is for CSV";
    return "";
}

}  // namespace

const Command kExportCommand{"export",
                             "[--delimiter C] [--no-header] [--columns LIST]\n"
                             "[--format csv|vcard]",
                             "cards to standard output as CSV or vCard",
                             kExportOptions,
                             false,
                             CheckExport,
                             RunExport};

}  // namespace tabulon::cli
