/*
 * Lists the work files, built once on first use, and decides from a card count and a length
 * whether SORT's work file must be kept.
 */
#include "store/leftovers.hpp"

#include "store/card_store.hpp"

namespace tabulon {

const std::array<WorkFileName, 4>& WorkFiles() {
    // SORT's entry stays first: sortWorkFile() in DirectoryFacts takes index 0.
    static const std::array<WorkFileName, 4> kAll{{
        {WorkFileOf::Sort, kWorkFile},
        {WorkFileOf::Records, WorkFileFor(kRecordFile)},
        {WorkFileOf::Counter, WorkFileFor(kCounterFile)},
        {WorkFileOf::Titles, WorkFileFor(kTitleFile)},
    }};
    return kAll;
}

bool SortWorkFileIsOnlyCopy(int recordCards, std::int64_t workLength) {
    return recordCards == 0 && CountRoundedToNearest(workLength) > 0;
}

}  // namespace tabulon
