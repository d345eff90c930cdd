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
    &kEncodingOption,  &kTransliterateOption, &kFormatOption};

std::string CheckExport(const Arguments& a) {
    const TransferOptions& o = a.transfer;
    if (o.format == FileFormat::Vcard) {
        if (!o.header) return "--no-header is for CSV; a vCard has no header row";
        if (o.delimiter) return "--delimiter is for CSV";
        if (o.quoteAll) return "--quote-all is for CSV";
        if (!o.encoding.empty()) return "--encoding is for CSV; vCard is written in UTF-8";
    }
    if (a.transfer.transliterate && a.transfer.encoding.empty())
        return "--transliterate goes with --encoding: UTF-8 has every character";
    return "";
}

}  // namespace

const Command kExportCommand{"export",
                             "[--delimiter C] [--no-header] [--columns LIST]\n"
                             "[--quote-all] [--encoding NAME] [--transliterate]\n"
                             "[--format csv|vcard]",
                             "cards to standard output as CSV or vCard",
                             kExportOptions,
                             false,
                             CheckExport,
                             RunExport};

}  // namespace tabulon::cli
