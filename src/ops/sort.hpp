#pragma once
// The ordering behind SORT, as a plain function so it can be tested and
// measured without files.

#include <vector>

#include "store/card_record.hpp"

namespace tabulon {

// Orders the records by their second field, all 25 bytes compared as unsigned
// bytes, fill blanks included; records with equal keys keep their order.
void SortByName(std::vector<CardRecord>& records);

}  // namespace tabulon
