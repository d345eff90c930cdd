#pragma once
// What an input refuses, gathered so that a user can mend a file in one
// pass: every refused value with its line and column, the first 20 kept
// and the rest only counted, so that memory stays small however many there
// are. A hint at a cause elsewhere (another character set, say) goes with
// the first line it fits, once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/csv_reader.hpp"

namespace tabulon::cli {

class Refusals {
  public:
    static constexpr std::size_t kKept = 20;

    // Counts a refusal, and keeps it while there is room; message() makes
    // its words only then. hint: words that outlive the refusal (a string
    // literal), appended to the first line it goes with.
    template <typename Message>
    void Add(std::int64_t line, int column, Message&& message, std::string_view hint = {}) {
        ++count_;
        if (kept_.size() < kKept) Keep({line, column, message()}, hint);
    }
    void Add(CsvError e) {
        ++count_;
        if (kept_.size() < kKept) Keep(std::move(e), {});
    }
    // Those kept since the first `mark` of them in the order of their
    // places: a row's values are not all looked at in the order they stand.
    void SortSince(std::size_t mark);

    bool empty() const { return count_ == 0; }
    std::int64_t count() const { return count_; }
    const std::vector<CsvError>& kept() const { return kept_; }

    // One line each ("line 3, column 2: ..."), then "and N more" for those
    // not kept.
    std::vector<std::string> Lines() const;

  private:
    void Keep(CsvError e, std::string_view hint);

    std::vector<CsvError> kept_;
    std::vector<std::string_view> hints_;  // beside each kept
    std::int64_t count_ = 0;
};

// Thrown when an input is refused: nothing is to be written.
struct InputRefused {
    Refusals refusals;
    std::vector<std::string> notes;  // how the input was read, to say before the refusals
};

}  // namespace tabulon::cli
