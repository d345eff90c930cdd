// The counter file reader fed any bytes as "data.idx": it returns the first
// number or raises one of its error codes, never anything else, and a value
// it returns survives the writer and the reader again byte for byte.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/run_error.hpp"
#include "fuzz_input.hpp"
#include "fuzz_target.hpp"
#include "memory_file_system.hpp"
#include "store/card_store.hpp"

namespace {

using namespace tabulon;

// What the reader must make of the bytes, worked out independently: the
// value, or the error code (0 with a value).
struct Expected {
    int code = 0;
    int value = 0;
};

Expected ReadFirstNumber(const std::string& bytes) {
    auto lineSpace = [](int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return k < n ? static_cast<unsigned char>(bytes[k]) : -1; };
    while (i < n && lineSpace(at(i))) ++i;
    if (i == n) return {code::kInputPastEnd, 0};
    bool negative = false;
    if (at(i) == '-' || at(i) == '+') negative = at(i++) == '-';
    long value = 0;
    std::size_t digits = 0;
    while (at(i) >= '0' && at(i) <= '9') {
        value = std::min(100000L, value * 10 + (at(i) - '0'));
        ++i;
        ++digits;
    }
    const int end = at(i);
    if (digits == 0 || !(end < 0 || end == ',' || lineSpace(end))) return {code::kTypeMismatch, 0};
    if (negative) value = -value;
    if (value < INT16_MIN || value > INT16_MAX) return {code::kOverflow, 0};
    return {0, static_cast<int>(value)};
}

// Reads the counter; the code of the error it raised, or 0 with the value.
Expected ReadThroughStore(fuzz::MemoryFileSystem& fs) {
    CardStore store(0, fs);
    try {
        store.OpenTextForReading(Slot::Second, kCounterFile);
        const int value = store.ReadCounter(Slot::Second);
        store.Close(Slot::Second);
        return {0, value};
    } catch (const RunError& e) {
        return {e.code(), 0};
    }
}

std::string CounterLine(int value) {
    return (value < 0 ? "-" : " ") + std::to_string(std::abs(value)) + " \r\n";
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    static constexpr std::size_t kChunks[] = {0, 1, 2, 3, 7, 64, 511, 513};
    fuzz::MemoryFileSystem fs;
    fs.chunk = kChunks[in.Byte() % 8];
    const std::string content(reinterpret_cast<const char*>(data) + (size - in.left()), in.left());
    fs.files[kCounterFile] = content;

    const Expected want = ReadFirstNumber(content);
    const Expected got = ReadThroughStore(fs);
    Check(got.code == want.code && got.value == want.value);
    Check(fs.openCount() == 0);
    Check(fs.files[kCounterFile] == content);  // reading never changes the file
    if (got.code != 0) return 0;

    // What was read, written back, reads the same and leaves exactly one line.
    {
        CardStore store(0, fs);
        store.OpenTextForWriting(Slot::Second, kCounterFile);
        store.WriteCounter(Slot::Second, static_cast<std::int16_t>(got.value));
        store.Close(Slot::Second);
    }
    Check(fs.files.size() == 1);  // no temporary file left beside it
    Check(fs.files[kCounterFile] == CounterLine(got.value));
    const Expected again = ReadThroughStore(fs);
    Check(again.code == 0 && again.value == got.value);
    Check(fs.openCount() == 0);
    return 0;
}
