/*
 * Picks from a vCard one value for each card field it can fill and leaves the others unset. The
 * names come from the first N that has any, else from a company's ORG, else from FN taken apart.
 * The TEL properties are shared out between the mobile and the phone field, so that one property
 * never fills both. Each value carries along the line, cut, charset and name of the property it
 * was taken from.
 */
#include "cli/address_card.hpp"

#include <algorithm>
#include <vector>

namespace tabulon::cli {
namespace {

// Positions from 0 in FieldValues, in the titles and in the column names below, while a card
// numbers its fields from 1. Moving an entry here means moving it in those two lists as well.
enum Field : std::size_t {
    kGiven,
    kFamily,
    kMobile,
    kStreet,
    kCity,
    kPostcode,
    kCountry,
    kEmail,
    kOrganisation,
    kPrefix,
    kBirthday,
    kPhone,
    kNote
};

// N's components, ADR's.
constexpr int kNFamily = 0, kNGiven = 1, kNPrefix = 3;
// Counted from 0 between the semicolons: in ";;Street 1;Town;;123;Land" the street is 2, the town
// 3, the postcode 5 and the country 6. Component 4, the region, has no field on the card.
constexpr int kAdrStreet = 2, kAdrLocality = 3, kAdrPostcode = 5, kAdrCountry = 6;

VcardValue ValueOf(const VcardProperty& p, int component) {
    return {ComponentText(p, component), p.line, p.cut, p.charset, p.name};
}

// Like ValueOf, for a piece cut out of a component: the text is copied, and the origin stays that
// of the whole property.
VcardValue Part(const VcardProperty& p, std::string_view text) {
    return {std::string(text), p.line, p.cut, p.charset, p.name};
}

// Ranked has already put the preferred properties in front, so the first is the choice; null when
// the card has none.
const VcardProperty* First(const std::vector<const VcardProperty*>& ranked) {
    return ranked.empty() ? nullptr : ranked.front();
}

// Keeps the ranking: of two properties with the type, the one ranked higher wins.
const VcardProperty* OfType(const std::vector<const VcardProperty*>& ranked,
                            std::string_view type) {
    const auto found = std::find_if(ranked.begin(), ranked.end(),
                                    [&](const VcardProperty* p) { return p->HasType(type); });
    return found == ranked.end() ? nullptr : *found;
}

// Removes blanks only, not tabs, and returns a view into the argument, which has to outlive it.
// For "  a b " the first kept place is 2 and the last 4, so 4 + 1 - 2 = 3 characters remain.
std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') + 1 - first);
}

// An N that holds only a prefix does not count, so that FN or ORG can still supply the name.
bool HasNames(const VcardProperty& n) {
    return !ComponentText(n, kNFamily).empty() || !ComponentText(n, kNGiven).empty();
}

// Looks at the highest ranked property of that name alone, and needs it to have at least one
// component.
bool Says(const Vcard& card, std::string_view property, std::string_view word) {
    const VcardProperty* p = First(Ranked(card, property));
    return p && EqualIgnoringCase(Trimmed(p->components[0]), word);
}

// A card for a company rather than a person: its name is the organisation's.
bool IsCompany(const Vcard& card, const VcardProperty* fn, const VcardProperty* org) {
    // Without an organisation name there would be nothing to put in the name field, so this test
    // comes before the marks, which do not make a company by themselves. The comparison with FN
    // minds case; the marks do not.
    if (!org || Trimmed(org->components[0]).empty()) return false;
    if (!fn || Trimmed(fn->components[0]).empty()) return true;
    return Trimmed(fn->components[0]) == Trimmed(org->components[0]) ||
           Says(card, "X-ABSHOWAS", "COMPANY") || Says(card, "KIND", "org");
}

// FN taken apart: "Given Names Family", or "Family, Given" as some write it.
void NamesFromFormatted(const VcardProperty& fn, FieldValues& f) {
    const std::string_view text = Trimmed(fn.components[0]);
    if (text.empty()) return;
    // The comma is tried first because it reverses the order: "C, A B" and "A B C" both give the
    // family name C and the given names "A B". Splitting the first at its last blank would make B
    // the family name.
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
        f[kFamily] = Part(fn, Trimmed(text.substr(0, comma)));
        f[kGiven] = Part(fn, Trimmed(text.substr(comma + 1)));
        return;
    }
    const std::size_t blank = text.rfind(' ');
    // A single word goes to the family name, and the given name stays unset.
    if (blank == std::string_view::npos) {
        f[kFamily] = Part(fn, text);
        return;
    }
    f[kFamily] = Part(fn, text.substr(blank + 1));
    f[kGiven] = Part(fn, Trimmed(text.substr(0, blank)));
}

}  // namespace

const std::array<std::string_view, kFieldCount> kAddressCardTitles = {
    "First name", "Last name",    "Mobile", "Street",   "City",  "Postcode", "Country",
    "E-mail",     "Organisation", "Title",  "Birthday", "Phone", "Note"};

FieldValues AddressCardFields(const Vcard& card, std::bitset<kFieldCount> given) {
    FieldValues f;
    const std::vector<const VcardProperty*> names = Ranked(card, "N");
    const auto named = std::find_if(names.begin(), names.end(),
                                    [](const VcardProperty* n) { return HasNames(*n); });
    const VcardProperty* fn = First(Ranked(card, "FN"));
    const VcardProperty* org = First(Ranked(card, "ORG"));
    // The first N with a name wins even over a higher ranked one without. Both names are set from
    // it, so a missing given name becomes an empty value here rather than an unset one.
    if (named != names.end()) {
        f[kGiven] = ValueOf(**named, kNGiven);
        f[kFamily] = ValueOf(**named, kNFamily);
    } else if (IsCompany(card, fn, org)) {
        f[kFamily] = ValueOf(*org, 0);
    } else if (fn) {
        NamesFromFormatted(*fn, f);
    }
    // The prefix is wanted even when no N has a name: with N ";;;Dr;" and FN "A B", the names come
    // from FN and the prefix from N.
    if (const VcardProperty* n = named != names.end() ? *named : First(names))
        f[kPrefix] = ValueOf(*n, kNPrefix);

    std::vector<const VcardProperty*> phones = Ranked(card, "TEL");
    const VcardProperty* mobile = OfType(phones, "cell");
    if (!mobile) mobile = First(phones);
    // Dropping the choice before the erase below leaves that TEL in the list, where the phone
    // field can find it.
    if (given[kMobile]) mobile = nullptr;
    if (mobile) {
        f[kMobile] = ValueOf(*mobile, VcardColumn::kWhole);
        // Taken out so that the phone field cannot pick it again. The pointer came from this list,
        // so the search always finds it. A card with a single work number thus fills the mobile
        // field and leaves the phone unset.
        phones.erase(std::find(phones.begin(), phones.end(), mobile));
    }
    const VcardProperty* phone = OfType(phones, "home");
    if (!phone) phone = OfType(phones, "work");
    if (!phone) phone = First(phones);
    if (phone) f[kPhone] = ValueOf(*phone, VcardColumn::kWhole);

    // One address is chosen first and all four fields are read from it, so that the street of one
    // is never joined to the town of another.
    const std::vector<const VcardProperty*> addresses = Ranked(card, "ADR");
    const VcardProperty* address = OfType(addresses, "home");
    if (!address) address = First(addresses);
    if (address) {
        f[kStreet] = ValueOf(*address, kAdrStreet);
        f[kCity] = ValueOf(*address, kAdrLocality);
        f[kPostcode] = ValueOf(*address, kAdrPostcode);
        f[kCountry] = ValueOf(*address, kAdrCountry);
    }
    if (const VcardProperty* email = First(Ranked(card, "EMAIL")))
        f[kEmail] = ValueOf(*email, VcardColumn::kWhole);
    if (org) f[kOrganisation] = ValueOf(*org, 0);
    if (const VcardProperty* bday = First(Ranked(card, "BDAY")))
        f[kBirthday] = ValueOf(*bday, VcardColumn::kWhole);
    if (const VcardProperty* note = First(Ranked(card, "NOTE")))
        f[kNote] = ValueOf(*note, VcardColumn::kWhole);
    return f;
}

// Parsed once, on the first call, and kept for the rest of the run. The types here are fixed,
// unlike the choices made on reading: a mobile number that came from an untyped TEL still belongs
// to the cell column.
const std::array<VcardColumn, kFieldCount>& AddressCardColumns() {
    static const std::array<VcardColumn, kFieldCount> columns = [] {
        constexpr std::string_view kNames[kFieldCount] = {"N.given",
                                                          "N.family",
                                                          "TEL;TYPE=cell",
                                                          "ADR;TYPE=home.street",
                                                          "ADR;TYPE=home.locality",
                                                          "ADR;TYPE=home.postcode",
                                                          "ADR;TYPE=home.country",
                                                          "EMAIL",
                                                          "ORG.name",
                                                          "N.prefix",
                                                          "BDAY",
                                                          "TEL;TYPE=home",
                                                          "NOTE"};
        std::array<VcardColumn, kFieldCount> c;
        for (std::size_t k = 0; k < c.size(); ++k) c[k] = VcardColumn::Parse(kNames[k]);
        return c;
    }();
    return columns;
}

}  // namespace tabulon::cli
