/*
 * Picks the properties of a read vCard by name, rank and type, and changes or compares case by
 * ASCII range alone, so that the bytes of UTF-8 sequences pass unchanged in any locale.
 */
#include "cli/vcard.hpp"

#include <algorithm>

namespace tabulon::cli {
namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool VcardProperty::HasType(std::string_view type) const {
    // TYPE=pref (3.0) and PREF=n (4.0) say the same.
    if (EqualIgnoringCase(type, "pref")) return pref < kNotPreferred;
    return std::any_of(types.begin(), types.end(),
                       [&](const std::string& t) { return EqualIgnoringCase(t, type); });
}

std::vector<const VcardProperty*> Ranked(const Vcard& card, std::string_view name) {
    // These point into card.properties, so they hold only while the card lives and that vector is
    // unchanged.
    std::vector<const VcardProperty*> found;
    for (const VcardProperty& p : card.properties)
        if (p.name == name) found.push_back(&p);
    // Stable, so that equal ranks keep the card's order: ranks 101, 1, 101 come out as second,
    // first, third.
    std::stable_sort(
        found.begin(), found.end(),
        [](const VcardProperty* a, const VcardProperty* b) { return a->pref < b->pref; });
    return found;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace tabulon::cli
