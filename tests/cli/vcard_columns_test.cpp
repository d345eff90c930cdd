/*
 * Checks how a column name is parsed into a property, its types, an ordinal and a component, and
 * which value such a column then finds in a vCard. Parsed turns either outcome of parsing into one
 * string, so names that are taken and names that are refused share one table. The look-ups run on
 * a card that VcardReader reads from the web fixture, so a change in how the reader sets types,
 * labels or preference can fail them too.
 */
#include "cli/vcard_columns.hpp"

#include <gtest/gtest.h>

#include "cli/vcard_reader.hpp"
#include "cli/vcard_styles.hpp"

namespace tabulon::cli {
namespace {

// "TEL [work,fax] #2 .3", or the refusal's message.
std::string Parsed(std::string_view name) {
    try {
        const VcardColumn c = VcardColumn::Parse(name);
        std::string s = c.property;
        if (!c.types.empty()) {
            s += " [";
            for (std::size_t i = 0; i < c.types.size(); ++i) s += (i > 0 ? "," : "") + c.types[i];
            s += "]";
        }
        // Ordinal and component are shown only when they differ from their defaults, so a plain
        // "FN" also proves that both were left alone. Ordinals count from 1 but components from 0:
        // "ADR#2.postcode" gives "ADR #2 .5", the second address and its sixth component.
        if (c.ordinal != 1) s += " #" + std::to_string(c.ordinal);
        if (c.component != VcardColumn::kWhole) s += " ." + std::to_string(c.component);
        return s;
    } catch (const ColumnError& e) {
        return e.message;
    }
}

// Properties come out in capitals and types in small letters, however they were typed, and CELL or
// PREF without TYPE= counts as a type. A refusal quotes the whole name, even when just one part of
// it is wrong.
TEST(VcardColumn, Names) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"FN", "FN"},
        {"nickname", "NICKNAME"},
        {"X-SKYPE", "X-SKYPE"},
        {"TEL;TYPE=cell", "TEL [cell]"},
        {"tel;type=WORK;type=fax", "TEL [work,fax]"},
        {"TEL;CELL", "TEL [cell]"},
        {"EMAIL;PREF", "EMAIL [pref]"},
        {"EMAIL#2", "EMAIL #2"},
        {"TEL;TYPE=cell#2", "TEL [cell] #2"},
        {"N.family", "N .0"},
        {"N.Prefix", "N .3"},
        {"ADR;TYPE=home.region", "ADR [home] .4"},
        {"ADR#2.postcode", "ADR #2 .5"},
        {"ORG.unit", "ORG .1"},
        {"", "\"\": not a vCard column, such as N.family, TEL;TYPE=cell or EMAIL#2"},
        {"First Name",
         "\"First Name\": not a vCard column, such as N.family, TEL;TYPE=cell or "
         "EMAIL#2"},
        {"EMAIL#0", "\"EMAIL#0\": after # comes which one, counted from 1"},
        {"EMAIL#x", "\"EMAIL#x\": after # comes which one, counted from 1"},
        {"TEL;VALUE=uri", "\"TEL;VALUE=uri\": only TYPE= chooses among the properties"},
        {"TEL;TYPE=", "\"TEL;TYPE=\": a type is a word, such as home, work or cell"},
        {"N.town", "\"N.town\": N's components are family, given, additional, prefix, suffix"},
        {"ADR.city",
         "\"ADR.city\": ADR's components are pobox, extended, street, locality, region, "
         "postcode, country"},
        {"TEL.number", "\"TEL.number\": TEL has no components"},
        {"PHOTO",
         "\"PHOTO\": pictures, sounds and keys are passed over, as a card cannot hold "
         "them"},
        {"END", "\"END\": not a property that a card's field can hold"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Parsed(name), expected) << name;
}

Vcard WebCard() {
    const std::string text = test::WebVcards();
    StringSource source(text);
    VcardReader reader(source);
    Vcard card;
    reader.Next(card);
    return card;
}

// A property that is absent, or an ordinal past the last one, gives nothing, while a component
// that is there but empty gives "": compare URL with N.suffix. A structured value asked for whole
// is its non-empty components joined by ", ", so N leaves no gap for the empty ones.
TEST(VcardColumn, LookUp) {
    const Vcard card = WebCard();
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"N.family", "Raman"},
        {"N.prefix", "Dr."},
        {"N.suffix", ""},
        {"N", "Raman, Priya, Dr."},
        {"FN", "Dr. Priya Raman"},
        {"NICKNAME", "Pri"},
        {"TITLE", "Chief Scientist"},
        {"ORG", "Raman & Sons, Ltd, Research"},
        {"ORG.name", "Raman & Sons, Ltd"},
        {"ORG.unit", "Research"},
        {"EMAIL", "priya@example.com"},  // the preferred one
        {"EMAIL#2", "p.raman@example.com"},
        {"EMAIL#3", std::nullopt},
        {"EMAIL;TYPE=work", "p.raman@example.com"},
        {"EMAIL;TYPE=other", "priya@example.com"},  // its group's label
        {"TEL", "+1 555 0100"},
        {"TEL#2", "+1 555 0142"},
        {"TEL;TYPE=cell", "+1 555 0100"},
        {"TEL;TYPE=work;TYPE=voice", "+1 555 0142"},
        {"TEL;TYPE=studio", "+1 555 0199"},
        {"TEL;TYPE=fax", std::nullopt},
        {"TEL;PREF", "+1 555 0100"},
        {"ADR;TYPE=home.region", "IL"},
        {"ADR;TYPE=home.street", "1 Orchard Way, Flat 2"},
        {"ADR;TYPE=work.locality", "Bergen"},
        {"ADR#2.country", "Norway"},
        {"ADR;TYPE=work", "5 Harbour Road, Bergen, 5003, Norway"},
        {"BDAY", "1985-04-12"},
        {"NOTE", "Plays the cello.\nMoved in May; new address."},
        {"X-SOCIALPROFILE;TYPE=twitter", "https://example.com/pri"},
        {"URL", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        const std::optional<VcardValue> value = Lookup(card, VcardColumn::Parse(name));
        EXPECT_EQ(value ? std::optional(value->text) : std::nullopt, expected) << name;
    }
    // The value found also carries a line number. It depends on the fixture's text, so a line
    // added there above this phone number moves it.
    EXPECT_EQ(Lookup(card, VcardColumn::Parse("TEL;TYPE=studio"))->line, 14);
}

}  // namespace
}  // namespace tabulon::cli
