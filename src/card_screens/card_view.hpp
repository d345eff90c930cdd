#pragma once
// The record view of one card, shown by FIND RECORD for each match and by
// BROWSE/EDIT: the thirteen titles in a double frame on rows 6 to 20, the
// card's values beside them from column 23, and "[n/count]" over the top
// border from `counterColumn`.

#include "console/console.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon {

// Frame, titles and counter black on light grey, values red on light grey;
// the value colours stay set.
void DrawCardView(Console& console, const FieldTitles& titles, const CardRecord& card, int n,
                  int count, int counterColumn);

}  // namespace tabulon
