#pragma once
// What an interrupted operation leaves beside the card files: SORT's work
// file "temp.dat", and the work file ("NAME.new") in which a card file's
// new content is made before it is renamed over the file. Each is the
// program's own and is removed before its next use, except where SORT's
// holds the only copy of the cards.

#include <array>
#include <cstdint>
#include <string>

namespace tabulon {

// Whose work file it is: SORT's, or that of the file it replaces.
enum class WorkFileOf { Sort, Records, Counter, Titles };

struct WorkFileName {
    WorkFileOf of;
    std::string name;
};

// Every work file, SORT's first, then those of the record, counter and
// title files.
const std::array<WorkFileName, 4>& WorkFiles();

// A SORT cut short before it put its work file in place (as one that
// removed the record file first could be) leaves the only copy of the
// cards there: the record file has no card that counts (recordCards, its
// numbered cards, 0 when it is missing), and the work file of workLength
// bytes has some.
bool SortWorkFileIsOnlyCopy(int recordCards, std::int64_t workLength);

}  // namespace tabulon
