#pragma once
// Every card replaced at once: a new record file (and new titles with it,
// when there are any) put in place of the old through the file replacer,
// the counter following. The counter is never ahead of the cards, whichever
// rename a crash stops before: ADD RECORD refuses such a counter, but
// passes over one behind the cards. An old counter at or behind the new
// cards stays until they are in place. Any other (ahead of them, as when
// there are to be fewer cards; missing; not a number) is first replaced by
// the smaller of the old and the new count, which neither set of cards is
// behind, and by the new count after them. The titles go with the cards.

#include <cstdint>
#include <optional>
#include <string>

#include "store/directory_facts.hpp"
#include "store/field_titles.hpp"
#include "store/file_replacer.hpp"

namespace tabulon {

// What the card files become.
struct NewCardFiles {
    std::optional<std::string> records;  // whole cards; nullopt: written as they came
                                         // (FileReplacer::WriteAsTheyCome)
    std::optional<FieldTitles> titles;   // nullopt: the title file stays as it is
    std::int16_t counter = 0;            // at most the cards in `records`
};

// old: the files as they are now, which a failure puts back. A failure is
// raised as a RunError whose cause says what failed.
void ReplaceCardFiles(FileReplacer& replacer, const CardFileContents& old, NewCardFiles next);

}  // namespace tabulon
