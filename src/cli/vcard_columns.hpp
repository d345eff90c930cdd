#pragma once
// A vCard seen as a row of named columns, so that --columns reaches any
// property, component and type as it reaches a CSV file's columns. A
// column's name is
//
//   PROPERTY[;TYPE=type]...[#n][.component]
//
// such as EMAIL, TEL;TYPE=work, EMAIL#2, ADR;TYPE=home.region, N.family or
// X-SKYPE: the n-th (from 1) of the properties of that name that have every
// type given, the preferred ones first, then the rest in their order; of
// N, ADR and ORG one component, or without one the components that are not
// empty, joined by ", ". A type may be given bare as in vCard 2.1
// (TEL;CELL), and TYPE=pref (or PREF) stands for a preferred one. Names
// of properties, types and components are the same in any case.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/column_list.hpp"
#include "cli/vcard.hpp"

namespace tabulon::cli {

struct VcardColumn {
    static constexpr int kWhole = -1;

    std::string property;            // upper case: "TEL"
    std::vector<std::string> types;  // lower case, all of which it must have
    int ordinal = 1;                 // from 1
    int component = kWhole;          // its place among the property's components
    std::string name;                // as the user gave it

    // Throws ColumnError for a name that is none of the form, and for a
    // property that no column holds (pictures and the like, BEGIN, END).
    static VcardColumn Parse(std::string_view name);
};

// The names of the components of N, ADR or ORG, in their order; none for
// the other properties.
std::span<const std::string_view> ComponentNames(std::string_view property);

// The component a whole value of a structured property is written to:
// N's family name, ADR's street, ORG's name.
int MainComponent(std::string_view property);

// What the column holds in the vCard; nullopt where it has no such
// property.
std::optional<VcardValue> Lookup(const Vcard& card, const VcardColumn& column);

// The text of one component (or of the whole value, for kWhole).
std::string ComponentText(const VcardProperty& p, int component);

}  // namespace tabulon::cli
