#include "cli/export_cards.hpp"

#include <algorithm>
#include <vector>

#include "cli/card_csv.hpp"
#include "cli/card_snapshot.hpp"
#include "cli/column_list.hpp"
#include "cli/command_failure.hpp"
#include "cli/commands.hpp"
#include "cli/vcard_writer.hpp"
#include "store/card_store.hpp"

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
VcardMapping VcardMappingOf(const Arguments& a) {
    return a.columns ? VcardMapping::FromList(ColumnList::Parse(*a.columns)) : VcardMapping();
}

}  // namespace

int ExportCards(int dirfd, FileSystem& fs, const Arguments& a, Output& output) {
    try {
        const bool vcard = a.format == FileFormat::Vcard;
        CardSnapshot files(dirfd, fs, !vcard && (a.header || a.columns));
        ReadOnlyFile& records = files.records();
        // The cards FIND and PRINT go through: a partial
        // last card of half a card or more counts, its missing bytes code 0.
        const int total = CountRoundedToNearest(records.size());
        const int last = std::min(total, kMaxRecordNumber);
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
        std::string out;
        if (a.header && !vcard) AppendHeaderRow(out, files.titles(), a.delimiter, fields);

        std::vector<CardRecord> block(kCardsPerRead);
        for (int first = 0; first < last; first += kCardsPerRead) {
            const int n = std::min(kCardsPerRead, last - first);
            std::fill(block.begin(), block.begin() + n, CardRecord{});
            records.ReadAt(static_cast<std::int64_t>(first) * kRecordSize, block.data(),
                           static_cast<std::size_t>(n) * kRecordSize);
            for (int i = 0; i < n; ++i) {
                if (vcard)
                    AppendVcard(out, block[i], mapping);
                else
                    AppendCardRow(out, block[i], a.delimiter, fields);
            }
            if (const int status = output.Add(out); status != 0) return status;
        }
        if (const int status = output.Flush(out); status != 0) return status;
        if (total > last) {
            Say(std::string(kRecordFile) + " holds " + std::to_string(total) +
                " cards; only the first " + std::to_string(kMaxRecordNumber) +
                " have numbers and were written");
            return 1;
        }
        return 0;
    } catch (const CommandFailure& f) {
        Say(f.message);
        return 1;
    }
}

}  // namespace tabulon::cli
