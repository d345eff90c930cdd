#pragma once
// Cards as vCard 3.0, the version that phones, web address books and mail
// clients all import: UTF-8, CR LF, lines folded at 75 octets, text
// escaped, N and FN always there. Each card is read back through the same
// mapping before it goes out; a field that does not come back as it is (a
// field the mapping leaves out, one whose place another field has taken,
// one that the layout's rules would read from another property) is written
// as X-TABULON-FIELD-N too, and a birthday that is no date only so, so
// that import gives back the card's bytes.

#include <string>
#include <string_view>

#include "cli/vcard_mapping.hpp"
#include "store/card_record.hpp"

namespace tabulon::cli {

// The card's vCard, appended to out.
void AppendVcard(std::string& out, const CardRecord& card, const VcardMapping& mapping);

// One content line folded at 75 octets, never inside a character, each
// piece ending in CR LF.
void AppendFolded(std::string& out, std::string_view line);

}  // namespace tabulon::cli
