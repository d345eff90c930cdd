#pragma once
// Which cards hold a text, as FIND RECORD and the find command see it: the
// text, upper-cased (base/upper_case.hpp), inside one of the first twelve
// fields of the card, upper-cased too, at full width. Plain functions over
// records, so that the screen, the command line and the benchmarks share
// one rule.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/card_record.hpp"

namespace tabulon {

// The fields FIND searches: all but the note.
inline constexpr int kSearchedFields = 12;

// Whether upperKey (already upper-cased) occurs inside one of fields 1 to 12
// of the record, upper-cased, at full width. An empty key is in every field.
bool RecordMatches(const CardRecord& record, std::string_view upperKey);

// RecordMatches for one key over many records: the key is prepared once, and
// a record is not upper-cased before the search; only the bytes the search
// looks at are, as it meets them. It skips along the record by the key's
// length where the byte under the key's end cannot be in the key (the
// Boyer-Moore-Horspool search), so most bytes are never looked at.
class CardSearch {
  public:
    explicit CardSearch(std::string_view upperKey);
    bool Matches(const CardRecord& record) const;

  private:
    std::string key_;
    // How far the key may move on when the byte under its last one is b.
    std::array<std::uint8_t, 256> skip_{};
};

}  // namespace tabulon
