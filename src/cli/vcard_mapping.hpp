#pragma once
// How the thirteen fields meet a vCard, one way for reading and writing
// alike: by the address-card layout, or by a column for each field as
// --columns names them. A field that its column cannot hold, or that the
// mapping leaves out, travels as X-TABULON-FIELD-N, which reading takes
// before anything else, so that export then import gives back every card.

#include <array>
#include <optional>
#include <string>

#include "cli/address_card.hpp"
#include "cli/column_list.hpp"
#include "cli/vcard.hpp"
#include "cli/vcard_columns.hpp"

namespace tabulon::cli {

// "X-TABULON-FIELD-3".
std::string TabulonFieldProperty(int field);

class VcardMapping {
  public:
    VcardMapping() = default;  // the address-card layout

    // For the fields 1 to 13 in turn, an empty entry leaving its field out.
    // Throws ColumnError for a number, a name that is no vCard column, and
    // more entries than fields or none that chooses a column.
    static VcardMapping FromList(const ColumnList& list);

    bool IsAddressCard() const { return !columns_; }
    // Field k's column (1 to 13), or nullptr where the mapping leaves it out.
    const VcardColumn* ColumnOf(int field) const;

    // The fields of the card that the vCard gives.
    FieldValues FieldsOf(const Vcard& card) const;

  private:
    std::optional<std::array<std::optional<VcardColumn>, kFieldCount>> columns_;
};

}  // namespace tabulon::cli
