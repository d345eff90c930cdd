/*
 * Reads vCards and appends each to `records` as one blank-filled record of fixed width.
 * ReadCardVcards() gets a card's fields from the mapping and has CodeField() code each value in
 * code page 437. The first fault ends the reading with a throw, unlike the CSV reader, which
 * gathers them; `records` then keeps the cards before it and may end in a partly filled one.
 */
#include "cli/card_vcard.hpp"

#include <cstring>

#include "cli/card_text.hpp"
#include "cli/command_failure.hpp"
#include "cli/shown_text.hpp"
#include "cli/vcard_mapping.hpp"
#include "cli/vcard_reader.hpp"

namespace tabulon::cli {
namespace {

// The value in code page 437 into its blank-filled field at `at`; returns
// whether line breaks were joined.
bool CodeField(const VcardValue& value, int field, std::uint8_t* at,
               const CardCsvOptions& options) {
    const auto width = static_cast<std::size_t>(CardRecord::Width(field));
    std::memset(at, ' ', width);
    const std::string room = "field " + std::to_string(field) + "'s " + std::to_string(width);
    // Comes before the coding, because a length counted from the part that was kept would be too
    // small to report.
    if (value.cut && !options.truncate)
        throw CsvError{value.line, 0,
                       value.property + ": more than " + std::to_string(kKeptValueBytes / 1024) +
                           " KiB, more than " + room + " characters (--truncate cuts it)"};
    const Coding coding = CodeText(value.text, at, width, true);
    const std::string character = " (character " + std::to_string(coding.faultCharacter) + ")";
    if (coding.fault == TextFault::InvalidUtf8) {
        // The value's own CHARSET is named first, then the character set from the options, then
        // UTF-8.
        const std::string set = !value.charset.empty()          ? "CHARSET=" + value.charset
                                : !options.characterSet.empty() ? std::string(options.characterSet)
                                                                : "UTF-8";
        throw CsvError{value.line, 0, value.property + ": not valid " + set + character};
    }
    if (coding.fault != TextFault::None)
        throw CsvError{value.line, 0,
                       value.property + ": " + ShownCharacter(coding.faultCode) + character +
                           " has no code page 437 form"};
    // coding.length can exceed `width`, so the message gives the full count: 34 characters for a
    // width of 30 are refused, or cut with --truncate.
    if (coding.length > width && !options.truncate)
        throw CsvError{value.line, 0,
                       value.property + ": " + std::to_string(coding.length) +
                           " characters, more than " + room + " (--truncate cuts them)"};
    return coding.joined;
}

// The layout's titles, or the names of the columns, cut to a title's width.
FieldTitles TitlesOf(const CardCsvOptions& options, std::vector<std::string>& notes) {
    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string name(kAddressCardTitles[static_cast<std::size_t>(k - 1)]);
        // Fields past the end of the list get an empty name and so a blank title: a list of two
        // entries titles fields 1 and 2 only.
        if (options.columns) {
            const auto& entries = options.columns->entries();
            name = static_cast<std::size_t>(k) <= entries.size()
                       ? entries[static_cast<std::size_t>(k - 1)].name
                       : std::string();
        }
        std::uint8_t* at = titles.bytes.data() + static_cast<std::size_t>(k - 1) * kTitleWidth;
        std::memset(at, ' ', kTitleWidth);
        const Coding coding = CodeText(name, at, kTitleWidth);
        if (coding.fault != TextFault::None)
            throw ColumnError{ShownText(name) + " cannot be a title: " +
                              ShownCharacter(coding.faultCode) + " has no code page 437 form"};
        // Too long a title is only noted, whatever options.truncate says, while one that cannot be
        // coded throws.
        if (coding.length > kTitleWidth)
            notes.push_back("the title " + ShownText(name) + " is cut to " +
                            std::to_string(kTitleWidth) + " characters");
    }
    return titles;
}

}  // namespace

CardCsv ReadCardVcards(ByteSource& input, const CardCsvOptions& options, std::string& records) {
    // Options that apply to CSV alone are refused before a card is read, not silently passed over.
    if (!options.header)
        throw CommandFailure{"the input is vCard, which has no header row: --no-header is for CSV"};
    if (options.delimiter != ',')
        throw CommandFailure{"the input is vCard: --delimiter is for CSV"};
    const VcardMapping mapping =
        options.columns ? VcardMapping::FromList(*options.columns) : VcardMapping();
    CardCsv out;
    // Done before the reading, so that a column name unfit for a title throws while `records` is
    // still untouched.
    if (options.takeTitles) out.titles = TitlesOf(options, out.notes);
    VcardReader reader(input, !options.characterSet.empty());
    Vcard card;
    try {
        while (reader.Next(card)) {
            // Refused at the first card too many, so that the input is read
            // no further than the limit.
            const int number = options.cardsBefore + out.cards + 1;
            if (number > kMaxRecordNumber)
                throw CsvError{card.line, 0,
                               "the cards would number " + std::to_string(number) +
                                   ", past the limit of " + std::to_string(kMaxRecordNumber)};
            const FieldValues fields = mapping.FieldsOf(card);
            const std::size_t start = records.size();
            // Growing the string may move it, so `bytes` is taken after this and holds for this
            // card only.
            records.resize(start + kRecordSize);
            auto* bytes = reinterpret_cast<std::uint8_t*>(records.data() + start);
            for (int k = 1; k <= kFieldCount; ++k) {
                std::uint8_t* at = bytes + CardRecord::Offset(k);
                // A field the card has no value for is blanked here, since the new bytes start as
                // code 0; CodeField() blanks the others itself.
                if (const auto& value = fields[static_cast<std::size_t>(k - 1)])
                    out.joined += CodeField(*value, k, at, options) ? 1 : 0;
                else
                    std::memset(at, ' ', static_cast<std::size_t>(CardRecord::Width(k)));
            }
            ++out.cards;
        }
    } catch (const VcardError& e) {
        // Passed on as CsvError, so that a fault in the vCard's form reaches the caller as the
        // same type as a refused value.
        throw CsvError{e.line, 0, e.message};
    }
    return out;
}

}  // namespace tabulon::cli
