/*
 * Builds both card counts from one byte length; a negative length leaves no partial bytes.
 */
#include "store/record_count.hpp"

#include "store/card_store.hpp"

namespace tabulon {

RecordCount CountRecords(std::int64_t length) {
    return {CountRoundedDown(length), CountRoundedToNearest(length),
            length > 0 ? length % kRecordSize : 0};
}

}  // namespace tabulon
