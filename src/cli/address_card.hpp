#pragma once
// The address-card layout: how the thirteen fields meet a vCard when
// --columns does not say, chosen for the fields' widths.
//
//   1 given name (25)     N given, or from FN
//   2 family name (25)    N family, or from FN; a company card's ORG
//   3 mobile (15)         TEL of type cell, else the first TEL
//   4 street (25)         ADR street, of the home address, else the first
//   5 city (20)           ADR locality, of the same address
//   6 postcode (20)       ADR postcode, of the same address
//   7 country (20)        ADR country, of the same address
//   8 e-mail (25)         EMAIL
//   9 organisation (25)   ORG name
//  10 prefix (3)          N prefix
//  11 birthday (10)       BDAY, YYYY-MM-DD
//  12 phone (20)          TEL of type home, else work, else the first
//                         other than field 3's
//  13 note (50)           NOTE
//
// Of several properties, the preferred ones come first, then the rest in
// their order.

#include <array>
#include <bitset>
#include <optional>
#include <string_view>

#include "cli/vcard.hpp"
#include "cli/vcard_columns.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {

using FieldValues = std::array<std::optional<VcardValue>, kFieldCount>;

// The titles a directory without titles takes.
extern const std::array<std::string_view, kFieldCount> kAddressCardTitles;

// The fields of the card the vCard gives. Those marked `given` come from
// elsewhere (TABULON's own properties), so that the phone field 3 would
// have taken is left to field 12.
FieldValues AddressCardFields(const Vcard& card, std::bitset<kFieldCount> given = {});

// The column each field is written to.
const std::array<VcardColumn, kFieldCount>& AddressCardColumns();

}  // namespace tabulon::cli
