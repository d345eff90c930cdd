// The CSV reader fed any bytes, whole or a byte at a time: it takes them as
// cards or refuses them with a line and column inside the input and a
// message without control characters, never anything else; and the cards
// it takes, written out again and read back, are the same cards.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/card_csv.hpp"
#include "cli/card_csv_reader.hpp"
#include "fuzz_input.hpp"
#include "fuzz_target.hpp"
#include "store/card_sink.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::cli;

constexpr char kDelimiters[] = {',', ';', '\t', ' ', '|'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    TransferOptions options;
    const int flags = in.Byte();
    options.delimiter = kDelimiters[flags % 5];
    options.header = (flags & 8) != 0;
    options.truncate = (flags & 16) != 0;
    options.transliterate = (flags & 128) != 0;
    // Titles there, or none: the header is compared with them, or taken.
    const FieldTitles titlesThere;
    const CardsThere there{0, (flags & 32) != 0 ? nullptr : &titlesThere};
    const std::size_t skip = std::min<std::size_t>(1, size);
    const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
    // CR LF, LF and a lone CR each end a line.
    const auto lines =
        1 + std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');

    CardSink sink;

    CardCsv read;
    try {
        StringSource source(text, (flags & 64) != 0 ? 1 : SIZE_MAX);
        read = ReadCardCsv(source, options, there, sink);
    } catch (const InputRefused& refused) {
        if (refused.refusals.empty() || refused.refusals.kept().size() > Refusals::kKept)
            std::abort();
        for (const CsvError& e : refused.refusals.kept()) {
            // A broken quote may lie past the thirteenth column of its row.
            if (e.line < 1 || e.line > lines || e.column < 1 || e.message.empty()) std::abort();
            for (std::size_t i = 0; i < e.message.size(); ++i) {
                const auto byte = static_cast<unsigned char>(e.message[i]);
                const bool c1 = byte == 0xC2 && i + 1 < e.message.size() &&
                                static_cast<unsigned char>(e.message[i + 1]) < 0xA0;
                if (byte < 0x20 || byte == 0x7F || c1) std::abort();
            }
        }
        return 0;
    }
    const std::string records(sink.held());
    if (records.size() != static_cast<std::size_t>(read.cards) * kRecordSize) std::abort();

    std::string again;
    const char delimiter = *options.delimiter;
    if (read.titles) AppendHeaderRow(again, *read.titles, delimiter);
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
        CardRecord card;
        records.copy(reinterpret_cast<char*>(card.bytes.data()), kRecordSize, at);
        AppendCardRow(again, card, delimiter);
    }
    TransferOptions back = options;
    back.header = read.titles.has_value();
    back.truncate = false;
    CardSink backSink;
    StringSource written(again);
    const CardCsv reread = ReadCardCsv(written, back, {}, backSink);  // must not throw
    if (backSink.held() != records || reread.titles != read.titles) std::abort();
    return 0;
}
