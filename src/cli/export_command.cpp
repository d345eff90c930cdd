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
    return ExportCards(AT_FDCWD, PosixFileSystem(), a.transfer, output);
}

namespace {

constexpr const Option* kExportOptions[] = {
    &kDelimiterOption, &kNoHeaderOption,      &kColumnsOption, &kQuoteAllOption,
    &kEncodingOption,  &kTransliterateOption, &kFormatOption,  &kNumbersOption};

std::string CheckExport(const Arguments& a) {
    return ExportOptionsProblem(a.transfer);
}

}  // namespace

const Command kExportCommand{"export",
                             "[--delimiter C] [--no-header] [--columns LIST]\n"
                             "[--quote-all] [--encoding NAME] [--transliterate]\n"
                             "[--format csv|vcard|mutt] [--numbers]",
                             "cards to standard output as CSV or vCard",
                             kExportOptions,
                             Operands::None,
                             CheckExport,
                             RunExport};

}  // namespace tabulon::cli
