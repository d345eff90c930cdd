// The address-card layout: which property gives each field.

#include "cli/address_card.hpp"

#include <gtest/gtest.h>

#include <map>

#include "cli/vcard_mapping.hpp"
#include "cli/vcard_reader.hpp"
#include "cli/vcard_styles.hpp"

namespace tabulon::cli {
namespace {

// The fields that the vCards give, field number to text, those without
// a value left out; one map per vCard.
using Fields = std::map<int, std::string>;

// For each vCard the reader fills `card` until Next returns false, and the mapping turns it into
// field values. Nothing here promises a card, so callers check the size before they index.
std::vector<Fields> FieldsOf(const std::string& input) {
    StringSource source(input);
    VcardReader reader(source);
    std::vector<Fields> all;
    Vcard card;
    while (reader.Next(card)) {
        const FieldValues values = VcardMapping().FieldsOf(card);
        Fields fields;
        // Field numbers count from 1 and the values from 0, so field 13 is values[12]. An absent
        // value and an empty text are both left out, so an expected map without a number says that
        // the field holds nothing, not which of the two it was.
        for (int k = 1; k <= kFieldCount; ++k)
            if (const auto& v = values[static_cast<std::size_t>(k - 1)]; v && !v->text.empty())
                fields[k] = v->text;
        all.push_back(fields);
    }
    return all;
}

// Puts the lines a vCard needs around the properties under test. `properties` has to end with CR
// LF, or END:VCARD would run on from its last line. When the result is not one card the map gets
// the key 0, which no field has, so the comparison fails with a readable text instead of an index
// out of range.
Fields One(const std::string& properties) {
    const auto all = FieldsOf("BEGIN:VCARD\r\nVERSION:3.0\r\n" + properties + "END:VCARD\r\n");
    return all.size() == 1 ? all[0] : Fields{{0, "not one vCard"}};
}

// `fields` must be whole: the test compares maps, so a field that is filled but not listed fails
// as well as a missing one. The name becomes part of the test's name, for which GoogleTest takes
// letters, digits and underscores, each name once.
struct Case {
    const char* name;
    std::string properties;
    Fields fields;
};

// Gives GoogleTest the case's own name, so a failure reads
// Cases/AddressCard.FieldsFromProperties/NamesFromN instead of ending in the case's index.
template <class P>
std::string CaseName(const testing::TestParamInfo<P>& i) {
    return i.param.name;
}

class AddressCard : public testing::TestWithParam<Case> {};

TEST_P(AddressCard, FieldsFromProperties) {
    EXPECT_EQ(One(GetParam().properties), GetParam().fields);
}

// The cases settle which property wins when several could fill a field. Of the phones work 1, home
// 2 and cell 3, the cell goes to field 3 and home goes before work into field 12, so 1 is dropped.
// In the last case the empty X-TABULON-FIELD-3 keeps field 3 empty: the cell number 1 does not
// take its place but moves on to field 12, while field 2, without such a property, still comes
// from N.
const Case kCases[] = {
    {"NamesFromN",
     "N:Raman;Priya;Kumari;Dr.;PhD\r\nFN:Priya\r\n",
     {{1, "Priya"}, {2, "Raman"}, {10, "Dr."}}},
    {"NamesFromFormattedName", "FN:Anna Maria Weber\r\n", {{1, "Anna Maria"}, {2, "Weber"}}},
    {"FormattedNameFamilyFirst", "FN:Weber, Anna\r\n", {{1, "Anna"}, {2, "Weber"}}},
    {"FormattedNameOneWord", "FN:Cher\r\n", {{2, "Cher"}}},
    {"EmptyNTakesFormattedName",
     "N:;;;Mx.;\r\nFN:Sam Lee\r\n",
     {{1, "Sam"}, {2, "Lee"}, {10, "Mx."}}},
    {"CompanyWithoutNames",
     "ORG:Fair Wind Ltd;Sales\r\n",
     {{2, "Fair Wind Ltd"}, {9, "Fair Wind Ltd"}}},
    {"CompanyWhoseNameIsTheOrganisation",
     "N:;;;;\r\nFN:Fair Wind Ltd\r\nORG:Fair Wind Ltd\r\n",
     {{2, "Fair Wind Ltd"}, {9, "Fair Wind Ltd"}}},
    {"CompanyShownAsOne",
     "FN:The Wind\r\nORG:Fair Wind Ltd\r\nX-ABShowAs:COMPANY\r\n",
     {{2, "Fair Wind Ltd"}, {9, "Fair Wind Ltd"}}},
    {"CompanyOfKindOrg",
     "KIND:org\r\nFN:The Wind\r\nORG:Fair Wind Ltd\r\n",
     {{2, "Fair Wind Ltd"}, {9, "Fair Wind Ltd"}}},
    {"PersonAtACompany",
     "FN:Jo Bloggs\r\nORG:Fair Wind Ltd\r\n",
     {{1, "Jo"}, {2, "Bloggs"}, {9, "Fair Wind Ltd"}}},
    {"MobileIsTheCellThenTheOtherByType",
     "TEL;TYPE=work:1\r\nTEL;TYPE=home:2\r\nTEL;TYPE=cell:3\r\n",
     {{3, "3"}, {12, "2"}}},
    {"PreferredCellFirst",
     "TEL;TYPE=cell:1\r\nTEL;TYPE=cell;TYPE=pref:2\r\n",
     {{3, "2"}, {12, "1"}}},
    {"WorkWithoutHome",
     "TEL;TYPE=cell:1\r\nTEL;TYPE=fax:2\r\nTEL;TYPE=work:3\r\n",
     {{3, "1"}, {12, "3"}}},
    {"WithoutCellTheFirstThenTheNext",
     "TEL;TYPE=fax:1\r\nTEL;TYPE=pager:2\r\n",
     {{3, "1"}, {12, "2"}}},
    {"OnePhoneOnlyOnce", "TEL;TYPE=home:1\r\n", {{3, "1"}}},
    {"PreferredPhoneWithoutCell", "TEL:1\r\nTEL;PREF=1:2\r\n", {{3, "2"}, {12, "1"}}},
    {"LabelledMobileIsNoCell",
     "item1.TEL:1\r\nitem1.X-ABLabel:mobile\r\nTEL;TYPE=cell:2\r\n",
     {{3, "2"}, {12, "1"}}},
    {"HomeAddressFirst",
     "ADR;TYPE=work:;;1 Work St;Worktown;;W1;Workland\r\n"
     "ADR;TYPE=home:;Flat 2;3 Home Rd;Hometown;Shire;H3;Homeland\r\n",
     {{4, "3 Home Rd"}, {5, "Hometown"}, {6, "H3"}, {7, "Homeland"}}},
    {"PreferredAddressWithoutHome",
     "ADR:;;1 First St;Firsttown;;;\r\nADR;TYPE=pref:;;2 Pref St;Preftown;;;\r\n",
     {{4, "2 Pref St"}, {5, "Preftown"}}},
    {"PreferredEmail",
     "EMAIL:a@example.org\r\nEMAIL;TYPE=INTERNET,pref:b@example.org\r\n",
     {{8, "b@example.org"}}},
    {"OrganisationsFirstComponent",
     "FN:Jo Bloggs\r\nORG:Fair Wind Ltd;Sales;East\r\n",
     {{1, "Jo"}, {2, "Bloggs"}, {9, "Fair Wind Ltd"}}},
    {"BirthdayAsADate", "BDAY:19700314T120000Z\r\n", {{11, "1970-03-14"}}},
    {"NoteWithItsLines", "NOTE:one\\ntwo\r\n", {{13, "one\ntwo"}}},
    {"OwnPropertiesFirst",
     "N:Raman;Priya;;;\r\nX-TABULON-FIELD-1:Pri\r\nX-TABULON-FIELD-11:soon\r\n"
     "X-TABULON-FIELD-3:\r\nTEL;TYPE=cell:1\r\n",
     {{1, "Pri"}, {2, "Raman"}, {11, "soon"}, {12, "1"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AddressCard, testing::ValuesIn(kCases), CaseName<Case>);

// The three styles as their cards take them.
TEST(AddressCardStyles, PhoneWebDesktop) {
    const auto phone = FieldsOf(test::PhoneVcards());
    // A wrong count ends the test here, before the indexing below.
    ASSERT_EQ(phone.size(), 2u);
    // The texts are expected in UTF-8, so the step to code page 437 is not part of this mapping.
    // The note keeps its CR LF line breaks, while the one of the web card has LF alone.
    EXPECT_EQ(phone[0], (Fields{{1, "Jos\xC3\xA9"},
                                {2, "M\xC3\xBCller"},
                                {3, "07700 900123"},
                                {4, "12 Mill Lane"},
                                {5, "Leeds"},
                                {6, "LS1 4AB"},
                                {7, "United Kingdom"},
                                {8, "jose.muller@example.org"},
                                {9, "Fair Wind Ltd"},
                                {10, "Mr."},
                                {11, "1970-03-14"},
                                {12, "0113 496 0000"},
                                {13, "Met at the fair.\r\nLikes tea.\r\nCall after six."}}));
    // Without a street, postcode or country the town still stands in field 5, and nothing moves up
    // into field 4.
    EXPECT_EQ(phone[1],
              (Fields{{1, "Zo\xC3\xAB"}, {2, "Brown"}, {3, "07700 900456"}, {5, "York"}}));

    const auto web = FieldsOf(test::WebVcards());
    ASSERT_EQ(web.size(), 2u);
    EXPECT_EQ(web[0], (Fields{{1, "Priya"},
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
                              {13, "Plays the cello.\nMoved in May; new address."}}));
    // A company as in CompanyWithoutNames: the organisation stands in field 2 as well as field 9,
    // and field 1 stays out.
    EXPECT_EQ(web[1], (Fields{{2, "Fair Wind Ltd"}, {3, "0113 496 0123"}, {9, "Fair Wind Ltd"}}));

    const auto desktop = FieldsOf(test::DesktopVcards());
    ASSERT_EQ(desktop.size(), 1u);
    // A birthday without its year keeps the form --03-14, where the first phone and web cards have
    // a full date.
    EXPECT_EQ(desktop[0], (Fields{{1, "Tom"},
                                  {2, "Okafor"},
                                  {3, "+1-555-0100"},
                                  {4, "Harbour Road 5"},
                                  {5, "Bergen"},
                                  {6, "5003"},
                                  {7, "Norway"},
                                  {8, "tom@example.net"},
                                  {11, "--03-14"},
                                  {12, "+44-113-496-0000"},
                                  {13,
                                   "Sails on Sundays; caf\xC3\xA9 by the quay, ask for "
                                   "S\xC3\xB6ren."}}));
}

}  // namespace
}  // namespace tabulon::cli
