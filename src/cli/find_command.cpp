// find: the cards FIND RECORD shows for a text, on standard output as
// export writes them; the statuses are grep's.

#include <fcntl.h>

#include <exception>

#include "cli/commands.hpp"
#include "cli/export_cards.hpp"
#include "cli/find_cards.hpp"
#include "cli/options.hpp"
#include "cli/output.hpp"

namespace tabulon::cli {

int RunFind(const Arguments& a) {
    // Every failure is status 2 here: 1 says that no card holds the text.
    try {
        Output output;
        return FindCards(AT_FDCWD, PosixFileSystem(), a.text, a.transfer, output);
    } catch (const std::exception& e) {
        Say(e.what());
        return kFindError;
    }
}

namespace {

constexpr const Option* kFindOptions[] = {&kNumbersOption,  &kFormatOption,       &kDelimiterOption,
                                          &kNoHeaderOption, &kColumnsOption,      &kQuoteAllOption,
                                          &kEncodingOption, &kTransliterateOption};

std::string CheckFind(const Arguments& a) {
    return ExportOptionsProblem(a.transfer);
}

}  // namespace

const Command kFindCommand{"find",
                           "[--format csv|vcard|mutt] [--numbers] [--delimiter C]\n"
                           "[--no-header] [--columns LIST] [--quote-all]\n"
                           "[--encoding NAME] [--transliterate]",
                           "cards holding TEXT, as FIND finds them",
                           kFindOptions,
                           Operands::Text,
                           CheckFind,
                           RunFind};

}  // namespace tabulon::cli
