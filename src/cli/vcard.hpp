#pragma once
// One vCard as it was read: its properties, each with its types, its rank
// of preference and its value taken apart into components, as UTF-8 text
// without escapes. Pictures and other binary values are not kept.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::cli {

// The rank of a property that no PREF marks: after every one that does.
inline constexpr int kNotPreferred = 101;

struct VcardProperty {
    std::string name;                // upper case, without its group: "TEL"
    std::string group;               // "item1", or empty
    std::vector<std::string> types;  // lower case: "cell", "home"; a group's label too
    int pref = kNotPreferred;        // 1, the most preferred, to 100
    // The value: one component for most properties, one per part of N,
    // ADR and ORG.
    std::vector<std::string> components;
    std::string charset;  // the CHARSET it was converted from; empty for UTF-8
    std::int64_t line = 0;
    bool cut = false;  // longer than is kept: the start of it only

    bool HasType(std::string_view type) const;
};

// What one column of a vCard holds, with where it came from for messages.
struct VcardValue {
    std::string text;
    std::int64_t line = 0;  // of its property
    bool cut = false;       // only its start was kept
    std::string charset;    // the CHARSET it was converted from; empty for UTF-8
    std::string property;   // its name: "NOTE"
};

struct Vcard {
    std::int64_t line = 0;  // of its BEGIN:VCARD
    std::vector<VcardProperty> properties;
};

// The properties called `name` (upper case), the most preferred first, the
// rest in their order in the vCard.
std::vector<const VcardProperty*> Ranked(const Vcard& card, std::string_view name);

// ASCII letters to upper or lower case, the rest as they are.
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tabulon::cli
