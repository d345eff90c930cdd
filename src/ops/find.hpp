#pragma once
// The scan behind FIND RECORD, as plain functions over records so that it can
// be tested and measured without a screen.

#include <string_view>

#include "store/card_record.hpp"

namespace tabulon {

// The fields FIND searches: all but the note.
inline constexpr int kSearchedFields = 12;

// Whether upperKey (already upper-cased) occurs inside one of fields 1 to 12
// of the record, upper-cased, at full width. An empty key is in every field.
bool RecordMatches(const CardRecord& record, std::string_view upperKey);

}  // namespace tabulon
