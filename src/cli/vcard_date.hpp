#pragma once
// Birthdays as vCards write them (19700314, 1970-03-14, --0314 for a day
// without its year, a date with a time after it) and as a card holds them:
// YYYY-MM-DD, or --MM-DD without the year.

#include <string>
#include <string_view>

namespace tabulon::cli {

// The date in the card's form; a value that is no date (a 4.0 text
// birthday, "circa 1800") as it is.
std::string CardDate(std::string_view value);

// Whether the text is a calendar date YYYY-MM-DD, which every vCard 3.0
// reader takes as a birthday.
bool IsFullDate(std::string_view text);

}  // namespace tabulon::cli
