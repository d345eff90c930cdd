// The vCard reader fed any bytes, whole or a byte at a time: it takes them
// as cards or refuses them with a line inside the input and a message
// without control characters, never anything else; and the cards it takes,
// written out as vCard and read back, are the same cards.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/refusals.hpp"
#include "cli/vcard_card_reader.hpp"
#include "cli/vcard_writer.hpp"
#include "fuzz_input.hpp"
#include "fuzz_target.hpp"
#include "store/card_sink.hpp"

namespace {

using namespace tabulon;
using namespace tabulon::cli;

bool HasControl(const std::string& message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        const bool c1 = byte == 0xC2 && i + 1 < message.size() &&
                        static_cast<unsigned char>(message[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const int flags = in.Byte();
    TransferOptions options;
    options.truncate = (flags & 1) != 0;
    options.transliterate = (flags & 2) != 0;
    const std::size_t skip = std::min<std::size_t>(1, size);
    const std::string_view text(reinterpret_cast<const char*>(data) + skip, size - skip);
    const auto lines =
        1 + std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');

    CardSink sink;
    try {
        StringSource source(text, (flags & 4) != 0 ? 1 : SIZE_MAX);
        VcardCardReader reader(source, options);
        reader.Read(sink, {});
    } catch (const InputRefused& refused) {
        if (refused.refusals.empty()) std::abort();
        for (const CsvError& e : refused.refusals.kept())
            if (e.line < 1 || e.line > lines || e.message.empty() || HasControl(e.message))
                std::abort();
        return 0;
    }

    const std::string records(sink.held());
    std::string again;
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
        CardRecord card;
        records.copy(reinterpret_cast<char*>(card.bytes.data()), kRecordSize, at);
        AppendVcard(again, card, VcardMapping());
    }
    CardSink backSink;
    StringSource written(again);
    const TransferOptions plain;
    VcardCardReader back(written, plain);
    back.Read(backSink, {});  // must not throw
    if (backSink.held() != records) std::abort();
    return 0;
}
