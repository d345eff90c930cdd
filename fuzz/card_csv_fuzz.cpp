// The CSV reader fed any bytes: it takes them as cards or refuses them with
// a line and column inside the input, never anything else; and the cards it
// takes, written out again and read back, are the same cards.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/card_csv.hpp"
#include "fuzz_input.hpp"
#include "fuzz_target.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::cli;

constexpr char kDelimiters[] = {',', ';', '\t', ' ', '|'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    CardCsvOptions options;
    const int flags = in.Byte();
    options.delimiter = kDelimiters[flags % 5];
    options.header = (flags & 8) != 0;
    options.truncate = (flags & 16) != 0;
    options.takeTitles = options.header && (flags & 32) != 0;
    const std::size_t skip = std::min<std::size_t>(1, size);
    const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));

    std::string records;
    CardCsv read;
    try {
        read = ReadCardCsv(text, options, records);
    } catch (const CsvError& e) {
        // A broken quote may lie past the thirteenth column of its row.
        if (e.line < 1 || e.line > lines || e.column < 1 || e.message.empty()) std::abort();
        return 0;
    }
    if (records.size() != static_cast<std::size_t>(read.cards) * kRecordSize) std::abort();

    std::string again;
    if (read.titles) AppendHeaderRow(again, *read.titles, options.delimiter);
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
        CardRecord card;
        records.copy(reinterpret_cast<char*>(card.bytes.data()), kRecordSize, at);
        AppendCardRow(again, card, options.delimiter);
    }
    CardCsvOptions back = options;
    back.header = read.titles.has_value();
    back.truncate = false;
    std::string backRecords;
    const CardCsv reread = ReadCardCsv(again, back, backRecords);  // must not throw
    if (backRecords != records || reread.titles != read.titles) std::abort();
    return 0;
}
