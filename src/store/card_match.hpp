#pragma once
// Which cards hold a text, as FIND RECORD and the find command see it: the
// text, upper-cased (base/upper_case.hpp), inside one of the first twelve
// fields of the card, upper-cased too, at full width. Plain functions over
// records, so that the screen, the command line and the benchmarks share
// one rule.

#include <string_view>

#include "store/card_record.hpp"

namespace tabulon {

// The fields FIND searches: all but the note.
inline constexpr int kSearchedFields = 12;

// Whether upperKey (already upper-cased) occurs inside one of fields 1 to 12
// of the record, upper-cased, at full width. An empty key is in every field.
bool RecordMatches(const CardRecord& record, std::string_view upperKey);

}  // namespace tabulon
