#pragma once
// Cards as the answer to a mail client's address-book query (mutt's
// query_command, and the clients that read the same form): a first line of
// text, which the client shows, then one line for each card with an e-mail
// address: the address, a tab, the name, a tab, one more field. The fields
// are those of the address-card layout: the e-mail is field 8, the name
// fields 1 and 2 (first and last), the further field 9 (organisation)
// (address_card.hpp).

#include <array>
#include <string>

#include "store/card_record.hpp"

namespace tabulon::cli {

// The fields a line is made of, in the order it takes them.
inline constexpr std::array<int, 4> kMuttFields{8, 1, 2, 9};

void AppendMuttFirstLine(std::string& out);
// False, with nothing appended, for a card without an e-mail address.
bool AppendMuttLine(std::string& out, const CardRecord& card);

}  // namespace tabulon::cli
