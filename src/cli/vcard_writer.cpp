/*
 * Lays a card's fields out as vCard text and checks that text by reading it back. AppendVcard has
 * Composed build it by the mapping, then has Differing run it through VcardReader and the same
 * mapping. A field that comes back changed is marked and the vCard is composed anew, until none
 * differs. The marks in `escaped` pass from round to round and only grow, which ends the loop;
 * `out` is touched only by the text that passed.
 */
#include "cli/vcard_writer.hpp"

#include <algorithm>
#include <bitset>
#include <vector>

#include "cli/byte_source.hpp"
#include "cli/card_text.hpp"
#include "cli/vcard_date.hpp"
#include "cli/vcard_escapes.hpp"
#include "cli/vcard_reader.hpp"

namespace tabulon::cli {
namespace {

constexpr std::size_t kFoldAt = 75;
constexpr int kNFamily = 0, kNGiven = 1, kNAdditional = 2, kNPrefix = 3, kNSuffix = 4;

using Texts = std::array<std::string, kFieldCount>;
using Escaped = std::bitset<kFieldCount>;

// A property as it is put together from the fields.
struct Built {
    std::string name;
    std::vector<std::string> types;
    int ordinal = 1;
    std::vector<std::string> components;
    // Which components a field has taken, so that a later field does not write over them.
    std::vector<bool> set;
    std::size_t order = 0;  // where its name first came
};

std::size_t ComponentCount(std::string_view property) {
    const std::size_t n = ComponentNames(property).size();
    return property == "ORG" || n == 0 ? std::max<std::size_t>(n, 1) : n;
}

Built& PropertyFor(std::vector<Built>& built, const VcardColumn& column) {
    // Finds the column's property or adds it. The reference returned holds only until the next
    // call, which may move the elements of `built`.
    for (Built& b : built)
        if (b.name == column.property && b.types == column.types && b.ordinal == column.ordinal)
            return b;
    // A new name takes the index it is added at, a known one the order of its first: after N, TEL
    // and ORG (0, 1, 2) another TEL gets 1, and the sort puts it beside the first.
    std::size_t order = built.size();
    for (const Built& b : built)
        if (b.name == column.property) order = std::min(order, b.order);
    const std::size_t n = ComponentCount(column.property);
    built.push_back({column.property, column.types, column.ordinal, std::vector<std::string>(n),
                     std::vector<bool>(n), order});
    return built.back();
}

bool IsFnColumn(const VcardColumn* c) {
    return c && c->property == "FN" && c->types.empty() && c->ordinal == 1 &&
           c->component == VcardColumn::kWhole;
}

std::string SpaceJoined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

void AppendLine(std::string& out, std::string_view name, const std::vector<std::string>& types,
                const std::vector<std::string>& components) {
    std::string line(name);
    if (!types.empty()) {
        line += ";TYPE=";
        for (std::size_t i = 0; i < types.size(); ++i) line += (i > 0 ? "," : "") + types[i];
    }
    line += ':';
    // ORG's units are as many as it has: none written where none is set.
    std::size_t count = components.size();
    while (name == "ORG" && count > 1 && components[count - 1].empty()) --count;
    // Empty components keep their separator, since the place tells what a component is: Smith,
    // Anna and the prefix Dr. give N:Smith;Anna;;Dr.; with the suffix empty.
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) line += ';';
        AppendEscaped(line, components[i]);
    }
    AppendFolded(out, line);
}

// The vCard of the fields, those marked escaped as X-TABULON-FIELD-N too;
// more are marked where their column cannot hold them.
std::string Composed(const Texts& texts, const VcardMapping& mapping, Escaped& escaped) {
    std::vector<Built> built;
    // N is added before the fields are looked at, as it is written even when empty. Its order 0
    // keeps it at built.front() after the sort.
    PropertyFor(built, VcardColumn::Parse("N"));
    std::optional<std::string> fn;
    for (int k = 1; k <= kFieldCount; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        const VcardColumn* column = mapping.ColumnOf(k);
        // Nothing is written for this field; if it holds text, Differing finds it missing and the
        // next round marks it.
        if (!column) continue;
        if (IsFnColumn(column)) {
            // The first field mapped to FN has it, even when empty, since a name made up from N
            // would be read back as that field's text. A later one with the same text shares it.
            if (fn && *fn != texts[i]) escaped[i] = true;
            if (!fn) fn = texts[i];
            continue;
        }
        if (texts[i].empty()) continue;
        // Only a calendar date is a birthday every reader takes.
        if (column->property == "BDAY" && !IsFullDate(texts[i])) {
            escaped[i] = true;
            continue;
        }
        Built& b = PropertyFor(built, *column);
        const std::size_t slot = static_cast<std::size_t>(
            column->component == VcardColumn::kWhole ? MainComponent(b.name) : column->component);
        if (b.set[slot] && b.components[slot] != texts[i]) {
            escaped[i] = true;
            continue;
        }
        b.components[slot] = texts[i];
        b.set[slot] = true;
    }
    // Properties of one name stand together by ordinal, so that a second TEL is written second
    // even if its field comes first.
    std::stable_sort(built.begin(), built.end(), [](const Built& a, const Built& b) {
        return a.order != b.order ? a.order < b.order : a.ordinal < b.ordinal;
    });
    if (!fn) {
        const std::vector<std::string>& n = built.front().components;
        // In spoken order: the family name Smith, given name Anna and prefix Dr. make "Dr. Anna
        // Smith". Without any name the organisation stands in.
        fn = SpaceJoined({n[kNPrefix], n[kNGiven], n[kNAdditional], n[kNFamily], n[kNSuffix]});
        for (const Built& b : built)
            if (fn->empty() && b.name == "ORG" && b.ordinal == 1) fn = b.components[0];
    }

    std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendLine(out, "N", built.front().types, built.front().components);
    AppendLine(out, "FN", {}, {*fn});
    for (std::size_t i = 1; i < built.size(); ++i)
        AppendLine(out, built[i].name, built[i].types, built[i].components);
    for (int k = 1; k <= kFieldCount; ++k)
        if (escaped[static_cast<std::size_t>(k - 1)])
            AppendLine(out, TabulonFieldProperty(k), {}, {texts[static_cast<std::size_t>(k - 1)]});
    out += "END:VCARD\r\n";
    return out;
}

// The first field not marked that the vCard does not give back as it is,
// or none.
Escaped Differing(const std::string& vcard, const Texts& texts, const VcardMapping& mapping,
                  const Escaped& escaped) {
    StringSource source(vcard);
    VcardReader reader(source);
    Vcard card;
    reader.Next(card);
    const FieldValues read = mapping.FieldsOf(card);
    Escaped differing;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A field that the vCard does not give counts as empty. Marked fields are passed over, so
        // each further round marks a new one.
        if (escaped[i] || (read[i] ? read[i]->text : std::string()) == texts[i]) continue;
        differing[i] = true;
        break;
    }
    return differing;
}

}  // namespace

void AppendFolded(std::string& out, std::string_view line) {
    std::size_t room = kFoldAt;
    while (line.size() > room) {
        // line[cut] would start the next piece, so the cut moves back while that byte continues a
        // character, in UTF-8 by at most three. 100 ASCII octets make a line of 75 and one of 26,
        // its blank included.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = kFoldAt - 1;  // after the blank that marks the fold
    }
    out.append(line);
    out += "\r\n";
}

void AppendVcard(std::string& out, const CardRecord& card, const VcardMapping& mapping) {
    Texts texts;
    for (int k = 1; k <= kFieldCount; ++k)
        AppendStoredAsText(texts[static_cast<std::size_t>(k - 1)], card.Field(k));
    // One field more each round, the first that does not come back, as
    // marking it may bring others back with it (field 3 given, field 12
    // takes the phone): at most as many rounds as fields.
    Escaped escaped;
    for (;;) {
        const std::string vcard = Composed(texts, mapping, escaped);
        const Escaped wrong = Differing(vcard, texts, mapping, escaped);
        if (wrong.none()) {
            out += vcard;
            return;
        }
        escaped |= wrong;
    }
}

}  // namespace tabulon::cli
