/*
 * Prepares the record, title and counter replacements on the replacer in a chosen order, then
 * commits them together. The order rests on comparing the old counter, if it parses, with the new
 * one.
 */
#include "store/replace_all.hpp"

#include <algorithm>

#include "base/run_error.hpp"
#include "store/card_store.hpp"
#include "store/counter_text.hpp"

namespace tabulon {
namespace {

// The old counter, when it holds a card number.
std::optional<int> CounterNow(const CardFileContents& old) {
    if (!old.counter) return std::nullopt;
    try {
        return ParseCounter(*old.counter);
    } catch (const RunError&) {
        return std::nullopt;
    }
}

}  // namespace

void ReplaceCardFiles(FileReplacer& replacer, const CardFileContents& old, NewCardFiles next) {
    const std::optional<int> counterNow = CounterNow(old);
    const int count =
        CountRoundedDown(old.records ? static_cast<std::int64_t>(old.records->size()) : 0);
    const int total = next.counter;
    const bool counterFirst = !counterNow || *counterNow > total;
    const int between = std::min(count, total);
    // With 10 old cards, a counter of 10 and 6 new cards, 6 goes first and the later counter step
    // is skipped. With no counter, 4 old cards and 9 new, 4 goes first and 9 last.
    if (counterFirst) replacer.PrepareCounter(static_cast<std::int16_t>(between), old.counter);
    if (next.records)
        replacer.Prepare(kRecordFile, std::move(*next.records), old.records);
    else
        replacer.PrepareWritten(old.records);
    if (next.titles)
        replacer.Prepare(
            kTitleFile,
            std::string(reinterpret_cast<const char*>(next.titles->bytes.data()), kTitlesSize),
            old.titles);
    if (!counterFirst || between != total) replacer.PrepareCounter(next.counter, old.counter);
    replacer.Commit();
}

}  // namespace tabulon
