/*
 * Decides which value goes to which field of a card. FieldsOf fills the fields from the columns of
 * a list or, without one, from the address-card layout, then lets the card's own X-TABULON-FIELD
 * properties override both. Whether columns_ is set tells the two cases apart, in ColumnOf as in
 * FieldsOf.
 */
#include "cli/vcard_mapping.hpp"

#include <bitset>

namespace tabulon::cli {

std::string TabulonFieldProperty(int field) {
    return "X-TABULON-FIELD-" + std::to_string(field);
}

VcardMapping VcardMapping::FromList(const ColumnList& list) {
    const auto& entries = list.entries();
    // Checked before the loop, which uses i as an index into one slot for each field.
    if (entries.size() > static_cast<std::size_t>(kFieldCount))
        throw ColumnError{std::to_string(entries.size()) + " entries, more than the " +
                          std::to_string(kFieldCount) + " fields of a card"};
    if (list.empty()) throw ColumnError{"no entry chooses a column"};
    VcardMapping mapping;
    // Set before any entry is parsed, as this is what marks the mapping as one from a list.
    mapping.columns_.emplace();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ColumnList::Entry& e = entries[i];
        if (e.number > 0)
            throw ColumnError{"entry " + std::to_string(i + 1) + ": " + std::to_string(e.number) +
                              ": a vCard's columns are named, such as N.family or "
                              "TEL;TYPE=cell, not numbered"};
        // An entry without a name leaves its field without a column: ColumnOf gives nullptr, and
        // the field stays empty unless the card's own property fills it.
        if (!e.name.empty()) (*mapping.columns_)[i] = VcardColumn::Parse(e.name);
    }
    return mapping;
}

const VcardColumn* VcardMapping::ColumnOf(int field) const {
    const auto k = static_cast<std::size_t>(field - 1);
    if (!columns_) return &AddressCardColumns()[k];
    const std::optional<VcardColumn>& column = (*columns_)[k];
    return column ? &*column : nullptr;
}

FieldValues VcardMapping::FieldsOf(const Vcard& card) const {
    FieldValues own;
    std::bitset<kFieldCount> given;
    for (int k = 1; k <= kFieldCount; ++k) {
        const std::vector<const VcardProperty*> found = Ranked(card, TabulonFieldProperty(k));
        if (found.empty()) continue;
        const VcardProperty& p = *found[0];
        own[static_cast<std::size_t>(k - 1)] =
            VcardValue{p.components[0], p.line, p.cut, p.charset, p.name};
        given[static_cast<std::size_t>(k - 1)] = true;
    }
    FieldValues fields;
    if (!columns_) {
        fields = AddressCardFields(card, given);
    } else {
        for (int k = 1; k <= kFieldCount; ++k)
            if (const VcardColumn* column = ColumnOf(k))
                fields[static_cast<std::size_t>(k - 1)] = Lookup(card, *column);
    }
    // Done last, so that these win over the mapping, even with an empty text.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (given[i]) fields[i] = std::move(own[i]);
    return fields;
}

}  // namespace tabulon::cli
