/*
 * Checks the vCard writer by building cards field by field and comparing the text written with the
 * lines expected, then reads one card back to prove that nothing is lost. CardOf fills the
 * fixed-width record, Written turns it into one vCard, and Lines takes off the folding and the
 * envelope so that the table of cases holds properties only. A case without columns uses the
 * default mapping, the others a list parsed by Mapped. Where reading a property back would not
 * give a field's own value, the cases expect an X-TABULON-FIELD line with the field's number.
 */
#include "cli/vcard_writer.hpp"

#include <gtest/gtest.h>

#include <map>

#include "cli/card_text.hpp"
#include "cli/value_coder.hpp"
#include "cli/vcard_reader.hpp"

namespace tabulon::cli {
namespace {

// A card of the given fields (UTF-8 text), the rest blank.
CardRecord CardOf(const std::map<int, std::string>& fields) {
    // Fields are numbered from 1. Each is coded, a missing one as empty text, so the blanks come
    // from the coder too and not from how a new record happens to start. A number in the map
    // outside 1 to kFieldCount is passed over without a word.
    CardRecord card;
    ValueCoder coder({}, "");
    for (int k = 1; k <= kFieldCount; ++k) {
        std::uint8_t* at = card.bytes.data() + CardRecord::Offset(k);
        const auto width = static_cast<std::size_t>(CardRecord::Width(k));
        const auto f = fields.find(k);
        coder.Code(f == fields.end() ? "" : f->second, at, width);
    }
    return card;
}

// The lines between VERSION and END, unfolded.
std::vector<std::string> Lines(const std::string& vcard) {
    // A fold is CR LF and one blank. The loop's own step skips the third of these characters,
    // hence the 2. Just one blank goes, so blanks that belong to a value stay, as in "FN:  Jo
    // Lee".
    std::string unfolded;
    for (std::size_t i = 0; i < vcard.size(); ++i) {
        if (vcard.compare(i, 3, "\r\n ") == 0) {
            i += 2;
            continue;
        }
        unfolded += vcard[i];
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < unfolded.size();) {
        // Each line must end in CR LF, the last one too: the next line is taken to start two
        // characters after the end found.
        const std::size_t end = unfolded.find("\r\n", at);
        lines.push_back(unfolded.substr(at, end - at));
        at = end + 2;
    }
    // Two opening lines, END and at least one property make four. The first two and the last are
    // checked here and dropped, so the cases need not repeat them.
    EXPECT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "BEGIN:VCARD");
    EXPECT_EQ(lines[1], "VERSION:3.0");
    EXPECT_EQ(lines.back(), "END:VCARD");
    return {lines.begin() + 2, lines.end() - 1};
}

std::string Written(const CardRecord& card, const VcardMapping& mapping = {}) {
    std::string out;
    AppendVcard(out, card, mapping);
    return out;
}

// A column's place in the list is the number of its field: "N.given,N.family" sends field 1 to the
// given name and field 2 to the family name.
VcardMapping Mapped(std::string_view list) {
    return VcardMapping::FromList(ColumnList::Parse(list));
}

// The limit leaves out the CR LF but counts the blank that opens a continuation, so the first
// piece holds 75 octets of text and each later one 74.
TEST(VcardWriter, FoldsAt75OctetsBetweenCharacters) {
    struct Case {
        std::string line;
        std::vector<std::string> pieces;
    };
    const std::string a75(75, 'a'), a74(74, 'a'), a73(73, 'a');
    // Worked on the accents: 74 letters and é make 76 octets, so é moves whole to the next piece,
    // while 73 letters and é make exactly 75 and stay together. 73 letters and € make 76, so €
    // moves. An empty line still gives its CR LF.
    const Case cases[] = {
        {a75, {a75}},
        {a75 + "b", {a75, " b"}},
        {a75 + a74 + "c", {a75, " " + a74, " c"}},
        // é is two octets, € three: never cut inside one.
        {a74 + "\xC3\xA9", {a74, " \xC3\xA9"}},
        {a73 + "\xC3\xA9" + "z", {a73 + "\xC3\xA9", " z"}},
        {a73 + "\xE2\x82\xAC", {a73, " \xE2\x82\xAC"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendFolded(out, c.line);
        std::string expected;
        for (const std::string& piece : c.pieces) expected += piece + "\r\n";
        EXPECT_EQ(out, expected) << c.line;
    }
}

// Compares the whole text, so the order of the properties counts as well. Field 10 goes both into
// the fourth part of N and to the front of FN. Comma, semicolon and backslash inside a value get a
// backslash, as bare ones would split it; the & stays as it is.
TEST(VcardWriter, APersonsCard) {
    const CardRecord card = CardOf({{1, "Priya"},
                                    {2, "Raman"},
                                    {3, "+1 555 0100"},
                                    {4, "1 Orchard Way, Flat 2"},
                                    {5, "Springfield"},
                                    {6, "62704"},
                                    {7, "USA"},
                                    {8, "priya@example.com"},
                                    {9, "Raman & Sons, Ltd"},
                                    {10, "Dr."},
                                    {11, "1985-04-12"},
                                    {12, "+1 555 0142"},
                                    {13, "Plays the cello; moved in May\\June."}});
    EXPECT_EQ(Written(card),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "N:Raman;Priya;;Dr.;\r\n"
              "FN:Dr. Priya Raman\r\n"
              "TEL;TYPE=cell:+1 555 0100\r\n"
              "TEL;TYPE=home:+1 555 0142\r\n"
              "ADR;TYPE=home:;;1 Orchard Way\\, Flat 2;Springfield;;62704;USA\r\n"
              "EMAIL:priya@example.com\r\n"
              "ORG:Raman & Sons\\, Ltd\r\n"
              "BDAY:1985-04-12\r\n"
              "NOTE:Plays the cello\\; moved in May\\\\June.\r\n"
              "END:VCARD\r\n");
}

// One card and the property lines it must give, in order and unfolded. The name becomes part of
// the test's name, so it may hold letters, digits and underscores only and must differ from the
// others.
struct Case {
    const char* name;
    std::map<int, std::string> fields;
    std::string columns;  // empty for the address-card layout
    std::vector<std::string> lines;
};

template <class P>
std::string CaseName(const testing::TestParamInfo<P>& i) {
    return i.param.name;
}

class VcardOut : public testing::TestWithParam<Case> {};

TEST_P(VcardOut, Properties) {
    const Case& c = GetParam();
    const CardRecord card = CardOf(c.fields);
    const std::string vcard = Written(card, c.columns.empty() ? VcardMapping() : Mapped(c.columns));
    EXPECT_EQ(Lines(vcard), c.lines);
}

// N and FN are expected even from a blank card. In TwoFieldsOneColumn field 1 takes the one EMAIL,
// field 2 differs and needs a line of its own, and field 3 equals what is written and needs none.
// In ChosenColumns EMAIL#2 is the only address, so it would be read back as the first, and field 6
// is written again. An X-TABULON-FIELD line with no value keeps a blank field blank on reading.
const Case kCases[] = {
    {"BlankCard", {}, "", {"N:;;;;", "FN:"}},
    {"BirthdayThatIsNoDate",
     {{2, "Lee"}, {11, "14/3/1970"}},
     "",
     {"N:Lee;;;;", "FN:Lee", "X-TABULON-FIELD-11:14/3/1970"}},
    {"BirthdayNotInTheCalendar",
     {{2, "Lee"}, {11, "1970-02-30"}},
     "",
     {"N:Lee;;;;", "FN:Lee", "X-TABULON-FIELD-11:1970-02-30"}},
    // Alone, the home phone would be read back as the mobile.
    {"PhoneWithoutMobile",
     {{2, "Lee"}, {12, "0113"}},
     "",
     {"N:Lee;;;;", "FN:Lee", "TEL;TYPE=home:0113", "X-TABULON-FIELD-3:"}},
    // Without a name, the organisation is read back as the family name.
    {"OrganisationWithoutAName",
     {{9, "Fair Wind Ltd"}},
     "",
     {"N:;;;;", "FN:Fair Wind Ltd", "ORG:Fair Wind Ltd", "X-TABULON-FIELD-2:"}},
    {"CompanyCard",
     {{2, "Fair Wind Ltd"}, {9, "Fair Wind Ltd"}},
     "",
     {"N:Fair Wind Ltd;;;;", "FN:Fair Wind Ltd", "ORG:Fair Wind Ltd"}},
    // A prefix alone would make FN a family name.
    {"PrefixAlone", {{10, "Dr."}}, "", {"N:;;;Dr.;", "FN:Dr.", "X-TABULON-FIELD-2:"}},
    {"FieldsLeftOut",
     {{1, "Sam"}, {2, "Lee"}, {5, "Leeds"}},
     "N.given,N.family",
     {"N:Lee;Sam;;;", "FN:Sam Lee", "X-TABULON-FIELD-5:Leeds"}},
    {"ChosenColumns",
     {{1, "Lee"},
      {2, "Sam Lee"},
      {3, "Pri"},
      {4, "+1 555"},
      {5, "IL"},
      {6, "p@example.com"},
      {7, "Sales, East"}},
     "N.family,FN,NICKNAME,TEL;TYPE=work;TYPE=voice,ADR;TYPE=home.region,EMAIL#2,ORG.unit",
     {"N:Lee;;;;", "FN:Sam Lee", "NICKNAME:Pri", "TEL;TYPE=work,voice:+1 555",
      "ADR;TYPE=home:;;;;IL;;", "EMAIL:p@example.com", "ORG:;Sales\\, East",
      "X-TABULON-FIELD-6:p@example.com"}},
    {"TwoFieldsOneColumn",
     {{1, "a@example.org"}, {2, "b@example.org"}, {3, "a@example.org"}},
     "EMAIL,EMAIL,EMAIL",
     {"N:;;;;", "FN:", "EMAIL:a@example.org", "X-TABULON-FIELD-2:b@example.org"}},
    {"SecondBeforeFirst",
     {{1, "b@example.org"}, {2, "a@example.org"}},
     "EMAIL#2,EMAIL",
     {"N:;;;;", "FN:", "EMAIL:a@example.org", "EMAIL:b@example.org"}},
    {"WholeStructuredValue",
     {{1, "12 Mill Lane, Leeds"}},
     "ADR",
     {"N:;;;;", "FN:", "ADR:;;12 Mill Lane\\, Leeds;;;;"}},
    {"LeadingBlanksKept", {{1, "  Jo"}, {2, "Lee"}}, "", {"N:Lee;  Jo;;;", "FN:  Jo Lee"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, VcardOut, testing::ValuesIn(kCases), CaseName<Case>);

// Every code page 437 character in the text properties of the address
// card: each comes back through its property, escaped and folded as
// needed, none as TABULON's own.
TEST(VcardWriter, EveryCodePageLetterInItsProperty) {
    // Field 11 gets a real date, since other text there would leave BDAY for a line of TABULON's
    // own. The other fields are filled to their full width with codes 1 to 255 in turn, then with
    // x.
    CardRecord card = CardOf({{11, "1999-12-31"}});
    int code = 1;
    for (int k = 1; k <= kFieldCount; ++k) {
        if (k == 11) continue;
        for (int i = 0; i < CardRecord::Width(k); ++i)
            card.bytes[static_cast<std::size_t>(CardRecord::Offset(k) + i)] =
                static_cast<std::uint8_t>(code <= 255 ? code++ : 'x');
    }
    // The code reaches 256 only if the fields had room for all 255; narrower fields would leave
    // characters untested.
    ASSERT_GT(code, 255);
    const std::string vcard = Written(card);
    EXPECT_EQ(vcard.find("X-TABULON"), std::string::npos);
    // Looks at the lines as written, before unfolding, and without their CR LF.
    for (std::size_t at = 0; at < vcard.size();) {
        const std::size_t end = vcard.find("\r\n", at);
        EXPECT_LE(end - at, 75u);
        at = end + 2;
    }

    StringSource source(vcard);
    VcardReader reader(source);
    Vcard read;
    ASSERT_TRUE(reader.Next(read));
    const FieldValues fields = VcardMapping().FieldsOf(read);
    // The reader gives text while the card holds stored codes, so the field is turned into text
    // before the two are compared. The values count from 0, the fields from 1.
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string text;
        AppendStoredAsText(text, card.Field(k));
        const auto& value = fields[static_cast<std::size_t>(k - 1)];
        ASSERT_TRUE(value) << k;
        EXPECT_EQ(value->text, text) << k;
    }
}

}  // namespace
}  // namespace tabulon::cli
