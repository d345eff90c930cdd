#pragma once
// The field titles, kept as record 1 of the title file. Each access closes
// slot 3 first, since an operation abandoned by an error may have left it
// open, and closes it again when done.

#include "store/card_store.hpp"
#include "store/field_titles.hpp"

namespace tabulon {

// Read access serves the operations that only read; SETUP, which writes the
// titles afterwards, asks for both, so that it is refused before the form.
FieldTitles ReadFieldTitles(CardStore& store, Access access = Access::Read);
void WriteFieldTitles(CardStore& store, const FieldTitles& titles);

}  // namespace tabulon
