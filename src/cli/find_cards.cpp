/*
 * Turns the search text into code page 437 bytes, folds them to upper case and hands export a
 * predicate that picks the matching cards, so the writing is all export's. SearchCodes has to
 * succeed before anything is exported; otherwise its problem is said and the result is kFindError.
 */
#include "cli/find_cards.hpp"

#include <cstdint>
#include <vector>

#include "base/say.hpp"
#include "base/upper_case.hpp"
#include "cli/export_cards.hpp"
#include "cli/shown_text.hpp"
#include "cli/value_coder.hpp"
#include "store/card_match.hpp"

namespace tabulon::cli {

std::optional<std::string> SearchCodes(std::string_view utf8, std::string& problem) {
    ValueCoder coder(TransferOptions{}, "");
    std::vector<std::uint8_t> codes(utf8.size() + 1);
    ValueCoding coding = coder.Code(utf8, codes.data(), codes.size());
    if (coding.length > codes.size()) {  // composing made it longer
        // The length is the size needed, even beyond the buffer: a text of 3 bytes gets a buffer
        // of 4, and if 6 are needed it grows to 6 and the text is coded again from the start.
        codes.resize(coding.length);
        coding = coder.Code(utf8, codes.data(), codes.size());
    }
    const std::string at = " (character " + std::to_string(coding.faultCharacter) + ")";
    switch (coding.fault) {
        case TextFault::None:
            return std::string(codes.begin(), codes.begin() + static_cast<long>(coding.length));
        case TextFault::InvalidUtf8:
            problem = "the TEXT is not valid UTF-8" + at;
            break;
        case TextFault::LineBreak:
            problem = "the TEXT holds a line break" + at + ", which no card can hold";
            break;
        case TextFault::NoCodePageForm:
            problem = "the TEXT holds " + ShownCharacter(coding.faultCode) + at +
                      ", which code page 437 has no form of, so no card can hold it";
            break;
    }
    return std::nullopt;
}

int FindCards(int dirfd, FileSystem& fs, std::string_view utf8, const TransferOptions& options,
              Output& output) {
    std::string problem;
    const std::optional<std::string> codes = SearchCodes(utf8, problem);
    if (!codes) {
        Say(problem);
        return kFindError;
    }
    // Folded once here, outside the predicate, which uses the same key for each card it is given.
    const std::string key = UpperCase(*codes);
    const ExportOutcome outcome =
        ExportChosenCards(dirfd, fs, options, output,
                          [&](const CardRecord& card) { return RecordMatches(card, key); });
    // A reader that has gone ends the command as it ends export.
    if (outcome.status == kClosedPipeStatus) return outcome.status;
    // Export's other failure statuses become 2, since 1 would read as no card found.
    if (outcome.status != 0) return kFindError;
    return outcome.written > 0 ? kFound : kNoneFound;
}

}  // namespace tabulon::cli
