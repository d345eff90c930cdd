#pragma once
// Cards removed from the card files, as D in the record view and the delete
// command remove them: the cards after each one removed move up one number,
// a partial last card (record_count.hpp) stays last as it was, and the
// counter follows, one less for each card removed at or below it, so that
// ADD RECORD goes on after the same card as before. The titles stay. Only
// whole cards are removed, as only they can be edited, and only beside a
// counter that ADD RECORD would take: a number, not ahead of the cards.
// Stored as every card is replaced (replace_all.hpp): a crash leaves the old
// cards or the new ones, and a counter never ahead of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/card_store.hpp"
#include "store/directory_facts.hpp"

namespace tabulon {

struct CardRemoval {
    std::vector<int> numbers;  // the cards removed, ascending
    int left = 0;              // the whole cards after
    std::int16_t counter = 0;  // the counter after
};

// What removing `numbers` (in any order; one given twice goes once) makes of
// the card files read. A refusal raises a RunError with the file and why: a
// file that cannot be read, as reading it failed; 63 (bad record number)
// for a number that is not a whole card, beside SORT's work file that holds
// the only copy of the cards, or for a counter ahead of the cards; for a
// counter missing beside the cards 53 (file not found), for one empty or
// not a number 62 or 13, as ADD RECORD reading it raises.
CardRemoval PlanRemoval(const CardFilesRead& files, std::vector<int> numbers);

// The record file's bytes without the cards `numbers` (ascending, whole cards).
std::string RecordsWithout(std::string_view records, const std::vector<int>& numbers);

// The removal put in place, after the work files an interrupted replacement
// left are removed. The caller holds the directory lock and has closed the
// store's slots; old: the contents the removal was planned from.
void RemoveCards(CardStore& store, const CardFileContents& old, const CardRemoval& removal);

// The card files read, the removal planned and put in place; what was removed.
CardRemoval RemoveCards(CardStore& store, std::vector<int> numbers);

}  // namespace tabulon
