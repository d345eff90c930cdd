/*
 * Writes one snapshot of a directory's cards to an Output as CSV, vCard or Mutt lines. The fields
 * are settled first, so a bad column list stops the run before output begins. Cards are then read
 * in batches, numbered as they pass, and take one of two ways: plain UTF-8 CSV goes through the
 * one-pass writer into a byte buffer, everything else collects in a string. The CSV header is in
 * that string on either way, so the string has to be flushed ahead of the buffer.
 */
#include "cli/export_cards.hpp"

#include <memory>
#include <vector>

#include "base/run_error.hpp"
#include "cli/card_csv.hpp"
#include "cli/column_list.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/export_rows.hpp"
#include "cli/mutt_query.hpp"
#include "cli/vcard_writer.hpp"
#include "store/card_snapshot.hpp"
#include "store/card_store.hpp"
#include "store/file_look.hpp"
#include "store/numbered_cards.hpp"

namespace tabulon::cli {
namespace {

constexpr int kCardsPerRead = 256;
constexpr std::size_t kSendAt = 1 << 18;

// The fields --columns names, by title (as the header row writes it) or
// number, in its order. Throws ColumnError.
std::vector<int> ChosenFields(const std::string& list, const FieldTitles& titles) {
    const ColumnList columns = ColumnList::Parse(list);
    if (columns.HasEmpty())
        throw ColumnError{"an empty entry; export writes only the fields the list names"};
    const std::vector<std::string> names = HeaderNames(titles);
    std::vector<int> fields = columns.Resolve({names, "field", "among the field titles"});
    // Resolve counts the names from 0 while fields are numbered from 1, so the third title comes
    // back as 2 and becomes field 3.
    for (int& k : fields) ++k;
    return fields;
}

// The mapping of --columns for vCard, which names vCard columns as import
// does. Throws ColumnError.
VcardMapping VcardMappingOf(const TransferOptions& a) {
    return a.columns ? VcardMapping::FromList(ColumnList::Parse(*a.columns)) : VcardMapping();
}

}  // namespace

// Returns the first conflict found, or an empty string when the options go together.
// --transliterate is refused for vCard on either path: with --encoding by the vCard checks,
// without it by the check after them. --encoding passes for Mutt, whose lines ExportRows can
// encode.
std::string ExportOptionsProblem(const TransferOptions& o) {
    if (o.format == FileFormat::Vcard) {
        if (!o.header) return "--no-header is for CSV; a vCard has no header row";
        if (o.delimiter) return "--delimiter is for CSV";
        if (o.quoteAll) return "--quote-all is for CSV";
        if (o.numbers) return "--numbers is for CSV";
        if (!o.encoding.empty()) return "--encoding is for CSV; vCard is written in UTF-8";
    }
    if (o.transliterate && o.encoding.empty())
        return "--transliterate goes with --encoding: UTF-8 has every character";
    if (o.format != FileFormat::Mutt) return "";
    const char* csvOnly = o.delimiter  ? "--delimiter"
                          : !o.header  ? "--no-header"
                          : o.columns  ? "--columns"
                          : o.quoteAll ? "--quote-all"
                          : o.numbers  ? "--numbers"
                                       : nullptr;
    if (csvOnly == nullptr) return "";
    return std::string(csvOnly) + " is for CSV, not --format mutt";
}

int ExportCards(int dirfd, FileSystem& fs, const TransferOptions& a, Output& output) {
    return ExportChosenCards(dirfd, fs, a, output, {}).status;
}

// An empty `choose` takes every card. The outcome's count goes up as a row is formatted, before it
// is sent, so with a nonzero status it can be higher than what reached the output.
ExportOutcome ExportChosenCards(int dirfd, FileSystem& fs, const TransferOptions& a, Output& output,
                                const CardChoice& choose) {
    const bool vcard = a.format == FileFormat::Vcard;
    const bool mutt = a.format == FileFormat::Mutt;
    // Neither a vCard nor a query line has titles.
    const bool withTitles = !vcard && !mutt && (a.header || a.columns);
    // With --no-header the titles are still needed when --columns is given, since its names are
    // looked up among them.
    CardSnapshot files(dirfd, fs, withTitles);
    if (const FileLook* failed = files.failed()) {
        Say(LookProblem(*failed));
        return {1, 0};
    }
    if (files.unsettled()) {
        Say(std::string(kRecordFile) +
            (withTitles ? " and " + std::string(kTitleFile) + " were" : " was") +
            " replaced again and again while being read; try again");
        return {1, 0};
    }
    std::vector<int> fields(kAllFields.begin(), kAllFields.end());
    if (mutt) fields.assign(kMuttFields.begin(), kMuttFields.end());
    VcardMapping mapping;
    try {
        if (vcard)
            mapping = VcardMappingOf(a);
        else if (a.columns)
            fields = ChosenFields(*a.columns, files.titles());
    } catch (const ColumnError& e) {
        Say("--columns: " + e.message);
        return {1, 0};
    }
    ExportOutcome outcome;
    try {
        ExportRows rows(a, fields);
        std::string out;
        if (!vcard) rows.Header(out, files.titles());
        // The one-pass writer's rows go out from a buffer of their own, made
        // once and written over, a quarter of a MiB or more at a time: a file
        // takes fewer, larger writes much faster (each write costs the file
        // system its own work).
        const CsvRowWriter* const onePass = rows.OnePass();
        std::unique_ptr<char[]> batchRows;
        char* rowsEnd = nullptr;
        if (onePass) {
            // Rows leave only between batches, so the buffer must take a whole batch on top of
            // what is held back: up to 262,143 bytes stay below kSendAt, then come 256 rows of at
            // most RowRoom() bytes each. Write checks no bounds, so a larger batch or a later send
            // needs a larger buffer.
            batchRows = std::make_unique_for_overwrite<char[]>(
                kSendAt + static_cast<std::size_t>(kCardsPerRead) * onePass->RowRoom());
            rowsEnd = batchRows.get();
        }
        const auto sendRows = [&] {
            const auto size = static_cast<std::size_t>(rowsEnd - batchRows.get());
            rowsEnd = batchRows.get();
            return size == 0 ? 0 : output.Send({batchRows.get(), size});
        };

        NumberedCards cards(files.records(), kCardsPerRead);
        try {
            int number = 0;
            for (auto batch = cards.Next(); !batch.empty(); batch = cards.Next()) {
                for (const CardRecord& card : batch) {
                    // Counted before the choice, so a card keeps its number in the record file:
                    // when only the third card is chosen, it is written as card 3.
                    ++number;
                    if (choose && !choose(card)) continue;
                    if (onePass) {
                        rowsEnd = onePass->Write(rowsEnd, card, number);
                        ++outcome.written;
                    } else if (vcard) {
                        AppendVcard(out, card, mapping);
                        ++outcome.written;
                    } else if (rows.Card(out, card, number)) {
                        ++outcome.written;
                    }
                }
                if (onePass) {
                    // The header must leave before the first rows do. With no cards at all this is
                    // not reached, and the last Flush sends the header.
                    if ((outcome.status = output.Flush(out)) != 0) return outcome;  // the header
                    if (rowsEnd - batchRows.get() < static_cast<std::ptrdiff_t>(kSendAt)) continue;
                    if ((outcome.status = sendRows()) != 0) return outcome;
                    continue;
                }
                // When the rows do not stream, out keeps growing through the whole run and leaves
                // by the last Flush, after the refusals are looked at; one card that cannot be
                // encoded then keeps everything back.
                if (!rows.Streams()) continue;
                if ((outcome.status = output.Add(out)) != 0) return outcome;
            }
            if (onePass && (outcome.status = sendRows()) != 0) return outcome;
        } catch (const RunError&) {
            // The cards read before the failure go out, as they would have.
            if (onePass && (outcome.status = sendRows()) != 0) return outcome;
            Say(LookProblem(files.records().look()));  // the failure is noted there
            outcome.status = 1;
            return outcome;
        }
        rows.Finish(out);
        if (const std::vector<std::string> refused = rows.RefusedLines(); !refused.empty()) {
            for (const std::string& line : refused) Say(line);
            outcome.status = 1;
            return outcome;
        }
        if (const std::string note = rows.Note(); !note.empty()) Say(note);
        if ((outcome.status = output.Flush(out)) != 0) return outcome;
        // By now the numbered cards are out; the status is still 1, as the export lacks the cards
        // past kMaxRecordNumber.
        if (cards.count().tooMany()) {
            Say(std::string(kRecordFile) + " holds " + std::to_string(cards.count().numbered) +
                " cards; only the first " + std::to_string(kMaxRecordNumber) +
                " have numbers and were written");
            outcome.status = 1;
        }
        return outcome;
    } catch (const RunError& e) {
        Say(e.what());
        outcome.status = 1;
        return outcome;
    }
}

}  // namespace tabulon::cli
