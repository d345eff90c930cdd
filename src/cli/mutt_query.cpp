#include "cli/mutt_query.hpp"

#include "cli/card_text.hpp"

namespace tabulon::cli {

void AppendMuttFirstLine(std::string& out) {
    out += "TABULON: the cards with an e-mail address\n";
}

// No code stands for a tab or a line end (codes 9, 10 and 13 are their
// pictures), so a value never breaks the line apart.
bool AppendMuttLine(std::string& out, const CardRecord& card) {
    const std::size_t start = out.size();
    AppendStoredAsText(out, card.Field(kMuttFields[0]));
    if (out.size() == start) return false;
    out += '\t';
    // The first and the last name, a blank between them when both are there.
    const std::size_t name = out.size();
    AppendStoredAsText(out, card.Field(kMuttFields[1]));
    const bool first = out.size() > name;
    if (first) out += ' ';
    const std::size_t last = out.size();
    AppendStoredAsText(out, card.Field(kMuttFields[2]));
    if (first && out.size() == last) out.pop_back();
    out += '\t';
    AppendStoredAsText(out, card.Field(kMuttFields[3]));
    out += '\n';
    return true;
}

}  // namespace tabulon::cli
