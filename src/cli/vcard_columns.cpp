/*
 * Parses the column names that --columns gives for a vCard and finds the value that each names.
 * Parse takes a name apart, first the component at its right end, then the ordinal, then property
 * and types, and throws ColumnError for what does not fit. Lookup walks the ranked properties of a
 * card, counts those that have the column's types and hands the one wanted to ComponentText. Both
 * sides meet in the part tables: Parse stores a part's place in its table, and ComponentText uses
 * it as an index.
 */
#include "cli/vcard_columns.hpp"

#include <algorithm>

#include "cli/shown_text.hpp"

namespace tabulon::cli {
namespace {

// Lower case, as Parse lowers the component before it searches, and in the order of the vCard's
// own components: the index found is the index read.
constexpr std::string_view kNameParts[] = {"family", "given", "additional", "prefix", "suffix"};
constexpr std::string_view kAddressParts[] = {"pobox",  "extended", "street", "locality",
                                              "region", "postcode", "country"};
// ORG's name, then its units: "unit" holds them all.
constexpr std::string_view kOrganisationParts[] = {"name", "unit"};

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

bool IsDigits(std::string_view s) {
    // At most five digits, so that std::stoi cannot overflow an int: 99999 is the highest.
    return !s.empty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a type may hold: what a parameter value may, less what would stop
// the column's name.
bool IsTypeText(std::string_view type) {
    return !type.empty() && type.find_first_of(",;:\".#") == std::string_view::npos;
}

std::string Joined(const std::vector<std::string>& parts, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        // Empty parts leave no stray comma: an ADR with only a street and a locality gives the two
        // with one ", " between them.
        if (parts[i].empty()) continue;
        if (!out.empty()) out += ", ";
        out += parts[i];
    }
    return out;
}

[[noreturn]] void Refuse(std::string_view name, const std::string& why) {
    throw ColumnError{ShownText(name) + ": " + why};
}

}  // namespace

std::span<const std::string_view> ComponentNames(std::string_view property) {
    if (property == "N") return kNameParts;
    if (property == "ADR") return kAddressParts;
    if (property == "ORG") return kOrganisationParts;
    return {};
}

int MainComponent(std::string_view property) {
    return property == "ADR" ? 2 : 0;
}

VcardColumn VcardColumn::Parse(std::string_view name) {
    VcardColumn column;
    column.name = name;
    std::string_view rest = name;
    std::string component;
    // ADR;TYPE=home#2.region gives component "region", then ordinal 2, then property ADR with type
    // "home"; region ends up as component 4.
    if (const std::size_t dot = rest.rfind('.'); dot != std::string_view::npos) {
        component = LowerAscii(rest.substr(dot + 1));
        rest = rest.substr(0, dot);
    }
    if (const std::size_t hash = rest.rfind('#'); hash != std::string_view::npos) {
        const std::string_view n = rest.substr(hash + 1);
        // IsDigits is asked first, so std::stoi gets nothing it would throw on; #0 is refused, as
        // counting starts at 1.
        if (!IsDigits(n) || std::stoi(std::string(n)) == 0)
            Refuse(name, "after # comes which one, counted from 1");
        column.ordinal = std::stoi(std::string(n));
        rest = rest.substr(0, hash);
    }
    std::size_t semicolon = rest.find(';');
    const std::string_view property = rest.substr(0, semicolon);
    if (property.empty() || !std::all_of(property.begin(), property.end(), IsNameCharacter))
        Refuse(name, "not a vCard column, such as N.family, TEL;TYPE=cell or EMAIL#2");
    column.property = UpperAscii(property);
    while (semicolon != std::string_view::npos) {
        const std::size_t next = rest.find(';', semicolon + 1);
        // For the last type next is npos, and substr clamps the long count to the end of rest.
        std::string_view type = rest.substr(semicolon + 1, next - semicolon - 1);
        if (type.size() >= 5 && EqualIgnoringCase(type.substr(0, 5), "TYPE="))
            type = type.substr(5);
        else if (type.find('=') != std::string_view::npos)
            Refuse(name, "only TYPE= chooses among the properties");
        if (!IsTypeText(type)) Refuse(name, "a type is a word, such as home, work or cell");
        column.types.push_back(LowerAscii(type));
        semicolon = next;
    }
    const std::string& p = column.property;
    if (p == "PHOTO" || p == "LOGO" || p == "SOUND" || p == "KEY")
        Refuse(name, "pictures, sounds and keys are passed over, as a card cannot hold them");
    if (p == "BEGIN" || p == "END" || p == "VERSION")
        Refuse(name, "not a property that a card's field can hold");
    if (!component.empty()) {
        const auto parts = ComponentNames(p);
        const auto found = std::find(parts.begin(), parts.end(), component);
        if (parts.empty()) Refuse(name, column.property + " has no components");
        if (found == parts.end()) {
            std::string all;
            for (const std::string_view part : parts)
                all += (all.empty() ? "" : ", ") + std::string(part);
            Refuse(name, column.property + "'s components are " + all);
        }
        column.component = static_cast<int>(found - parts.begin());
    }
    return column;
}

std::string ComponentText(const VcardProperty& p, int component) {
    // Relies on p having at least one component.
    if (component == VcardColumn::kWhole)
        return ComponentNames(p.name).empty() ? p.components[0] : Joined(p.components, 0);
    const auto at = static_cast<std::size_t>(component);
    // Units past the first have no index of their own: a name, "Sales" and "East" give "Sales,
    // East" for unit.
    if (p.name == "ORG" && component == 1) return Joined(p.components, 1);
    return at < p.components.size() ? p.components[at] : std::string();
}

std::optional<VcardValue> Lookup(const Vcard& card, const VcardColumn& column) {
    int seen = 0;
    for (const VcardProperty* p : Ranked(card, column.property)) {
        if (!std::all_of(column.types.begin(), column.types.end(),
                         [&](const std::string& t) { return p->HasType(t); }))
            continue;
        // Only properties with the column's types count. For TEL;TYPE=cell#2 over home, cell, cell
        // the home one is passed over, the first cell makes seen 1 and the second is returned.
        if (++seen < column.ordinal) continue;
        return VcardValue{ComponentText(*p, column.component), p->line, p->cut, p->charset,
                          p->name};
    }
    return std::nullopt;
}

}  // namespace tabulon::cli
