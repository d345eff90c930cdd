/*
 * Loads and saves all the field titles as a single record, opening and closing the slot within
 * each call so that callers never handle it.
 */
#include "ops/title_file.hpp"

namespace tabulon {

FieldTitles ReadFieldTitles(CardStore& store, Access access) {
    store.Close(Slot::Titles);
    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize, access);
    FieldTitles titles = store.ReadTitles(Slot::Titles, 1);
    // The titles are already in a local copy here.
    store.Close(Slot::Titles);
    return titles;
}

void WriteFieldTitles(CardStore& store, const FieldTitles& titles) {
    store.Close(Slot::Titles);
    store.OpenRecords(Slot::Titles, kTitleFile, kTitlesSize);
    store.WriteTitles(Slot::Titles, 1, titles);
    store.Close(Slot::Titles);
}

}  // namespace tabulon
