#include "cli/export_cards.hpp"

#include <vector>

#include "base/run_error.hpp"
#include "cli/card_csv.hpp"
#include "cli/column_list.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/export_rows.hpp"
#include "cli/store_words.hpp"
#include "cli/vcard_writer.hpp"
#include "store/card_snapshot.hpp"
#include "store/card_store.hpp"
#include "store/numbered_cards.hpp"

namespace tabulon::cli {
namespace {

constexpr int kCardsPerRead = 256;

// The fields --columns names, by title (as the header row writes it) or
// number, in its order. Throws ColumnError.
std::vector<int> ChosenFields(const std::string& list, const FieldTitles& titles) {
    const ColumnList columns = ColumnList::Parse(list);
    if (columns.HasEmpty())
        throw ColumnError{"an empty entry; export writes only the fields the list names"};
    const std::vector<std::string> names = HeaderNames(titles);
    std::vector<int> fields = columns.Resolve({names, "field", "among the field titles"});
    for (int& k : fields) ++k;
    return fields;
}

// The mapping of --columns for vCard, which names vCard columns as import
// does. Throws ColumnError.
VcardMapping VcardMappingOf(const TransferOptions& a) {
    return a.columns ? VcardMapping::FromList(ColumnList::Parse(*a.columns)) : VcardMapping();
}

}  // namespace

int ExportCards(int dirfd, FileSystem& fs, const TransferOptions& a, Output& output) {
    const bool vcard = a.format == FileFormat::Vcard;
    const bool withTitles = !vcard && (a.header || a.columns);  // a vCard has none
    CardSnapshot files(dirfd, fs, withTitles);
    if (const FileLook* failed = files.failed()) {
        Say(LookProblem(*failed));
        return 1;
    }
    if (files.unsettled()) {
        Say(std::string(kRecordFile) +
            (withTitles ? " and " + std::string(kTitleFile) + " were" : " was") +
            " replaced again and again while being read; try again");
        return 1;
    }
    std::vector<int> fields(kAllFields.begin(), kAllFields.end());
    VcardMapping mapping;
    try {
        if (vcard)
            mapping = VcardMappingOf(a);
        else if (a.columns)
            fields = ChosenFields(*a.columns, files.titles());
    } catch (const ColumnError& e) {
        Say("--columns: " + e.message);
        return 1;
    }
    try {
        ExportRows rows(a, fields);
        std::string out;
        if (a.header && !vcard) rows.Header(out, files.titles());

        NumberedCards cards(files.records(), kCardsPerRead);
        try {
            int number = 0;
            for (auto batch = cards.Next(); !batch.empty(); batch = cards.Next()) {
                for (const CardRecord& card : batch) {
                    if (vcard)
                        AppendVcard(out, card, mapping);
                    else
                        rows.Card(out, card, ++number);
                }
                if (!rows.Streams()) continue;
                if (const int status = output.Add(out); status != 0) return status;
            }
        } catch (const RunError&) {
            Say(LookProblem(files.records().look()));  // the failure is noted there
            return 1;
        }
        rows.Finish(out);
        if (const std::vector<std::string> refused = rows.RefusedLines(); !refused.empty()) {
            for (const std::string& line : refused) Say(line);
            return 1;
        }
        if (const std::string note = rows.Note(); !note.empty()) Say(note);
        if (const int status = output.Flush(out); status != 0) return status;
        if (cards.count().tooMany()) {
            Say(std::string(kRecordFile) + " holds " + std::to_string(cards.count().numbered) +
                " cards; only the first " + std::to_string(kMaxRecordNumber) +
                " have numbers and were written");
            return 1;
        }
        return 0;
    } catch (const RunError& e) {
        Say(e.what());
        return 1;
    }
}

}  // namespace tabulon::cli
