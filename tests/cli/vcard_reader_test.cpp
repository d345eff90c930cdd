/*
 * Checks that vCard text is read into the right properties, and that bad input is refused with a
 * message naming its line. Most tests go through Read, which flattens the properties with Shown,
 * so that whole cards compare as lists of strings; the rest drive VcardReader directly to see
 * lines, charsets, cuts and preference. Inputs in the tables are read both a byte at a time and in
 * pieces as large as the reader asks for, since the outcome must not depend on where a read ends.
 * The last test reads the shared fixtures whole.
 */
#include "cli/vcard_reader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cli/character_set.hpp"
#include "cli/vcard_styles.hpp"

namespace tabulon::cli {
namespace {

// A property as "group.NAME;type,type;pref=1:component|component".
std::string Shown(const VcardProperty& p) {
    std::string s = p.group.empty() ? p.name : p.group + "." + p.name;
    for (std::size_t i = 0; i < p.types.size(); ++i) s += (i == 0 ? ";" : ",") + p.types[i];
    // Shown only when set, so an expected string without ";pref=" also proves that the property
    // got no preference.
    if (p.pref != kNotPreferred) s += ";pref=" + std::to_string(p.pref);
    s += ':';
    // The bar shows where the value was cut, and keeps empty components visible:
    // "Raman;Priya;;Dr.;" becomes "Raman|Priya||Dr.|", five components of which the third and the
    // last are empty. A ';' left in the shown text was therefore part of a value.
    for (std::size_t i = 0; i < p.components.size(); ++i) s += (i > 0 ? "|" : "") + p.components[i];
    return s;
}

// Every vCard of the input, each property shown, VERSION left out; read
// a byte at a time and all at once, which must agree.
std::vector<std::vector<std::string>> Read(const std::string& input, bool converted = false) {
    std::vector<std::vector<std::string>> results[2];
    // With a chunk of 1, line ends, folds, escapes and multi-byte characters are all split between
    // reads, so state that the reader fails to carry over shows up as a difference between the two
    // results.
    for (const std::size_t chunk : {std::size_t{1}, SIZE_MAX}) {
        StringSource source(input, chunk);
        VcardReader reader(source, converted);
        // One card serves for all calls, so Next has to drop the properties of the vCard before;
        // otherwise the second list would begin with the first card's.
        Vcard card;
        auto& cards = results[chunk == 1 ? 0 : 1];
        while (reader.Next(card)) {
            cards.emplace_back();
            for (const VcardProperty& p : card.properties)
                if (p.name != "VERSION") cards.back().push_back(Shown(p));
        }
    }
    EXPECT_EQ(results[0], results[1]);
    return results[1];
}

// Wraps the properties in one vCard. Any other number of cards gives a text that no case expects,
// so the test fails on the comparison instead of indexing an empty list.
std::vector<std::string> One(const std::string& properties) {
    const auto cards = Read("BEGIN:VCARD\r\nVERSION:3.0\r\n" + properties + "END:VCARD\r\n");
    return cards.size() == 1 ? cards[0] : std::vector<std::string>{"not one vCard"};
}

// Serves both parameter types, as each has a `name`. GoogleTest wants these unique within a suite
// and made of letters, digits and underscores, which is why the cases are named without spaces.
template <class P>
std::string CaseName(const testing::TestParamInfo<P>& i) {
    return i.param.name;
}

// A property that the reader passes over, such as a picture, is simply absent from `expected`; the
// property after it in the input shows that reading picked up again at the right place.
struct Case {
    const char* name;
    std::string properties;
    std::vector<std::string> expected;
};

class VcardProperties : public testing::TestWithParam<Case> {};

TEST_P(VcardProperties, ReadAsExpected) {
    EXPECT_EQ(One(GetParam().properties), GetParam().expected);
}

// In QuotedPrintableSoftBreaks the '=' at a line's end joins the next line to it, and the space
// that starts " the fair" stays, where in a plain value it would mark a fold and go. The last soft
// break takes in the empty line, so FN is read as a property of its own. In the case after it,
// "=3D" is decoded, but "= " and the final "=4" are not two hex digits and stand as they are.
// Group labels match their group in any case and become a type, while the label property itself is
// kept unchanged.
const Case kCases[] = {
    {"FoldedLinesUnfolded", "NOTE:abc\r\n def\r\n\tghi\r\nFN:x\r\n", {"NOTE:abcdefghi", "FN:x"}},
    {"FoldsAfterLfAndLoneCr", "NOTE:ab\n c\r d\r\n", {"NOTE:abcd"}},
    {"FoldInsideTheName", "NO\r\n TE;TY\r\n PE=home:x\r\n", {"NOTE;home:x"}},
    {"Escapes", "NOTE:a\\,b\\;c\\nd\\\\e\\Nf\\:g\r\n", {"NOTE:a,b;c\nd\\e\nf:g"}},
    {"UnknownEscapeKept", "NOTE:C:\\temp\\ and \\\r\n", {"NOTE:C:\\temp\\ and \\"}},
    {"StructuredCutAtSemicolons",
     "N:Raman;Priya;;Dr.;\r\nADR:;;1 Way\\; Flat 2;Leeds\r\nORG:A\\, B;C;D\r\n",
     {"N:Raman|Priya||Dr.|", "ADR:||1 Way; Flat 2|Leeds", "ORG:A, B|C|D"}},
    {"SemicolonsKeptElsewhere", "NOTE:a;b\r\n", {"NOTE:a;b"}},
    {"BareTypes21",
     "TEL;CELL;PREF:1\r\nTEL;WORK;FAX:2\r\n",
     {"TEL;cell;pref=1:1", "TEL;work,fax:2"}},
    {"TypeLists30",
     "TEL;TYPE=cell,voice:3\r\nTEL;type=CELL;type=pref:4\r\n",
     {"TEL;cell,voice:3", "TEL;cell;pref=1:4"}},
    {"QuotedTypesAndPref40",
     "TEL;TYPE=\"cell,voice\";PREF=2:5\r\nEMAIL;PREF=1:a@b\r\n",
     {"TEL;cell,voice;pref=2:5", "EMAIL;pref=1:a@b"}},
    {"ColonInsideQuotes", "ADR;LABEL=\"1 Way: Leeds\";TYPE=home:;;1 Way\r\n", {"ADR;home:||1 Way"}},
    {"UrisAsPlainValues",
     "TEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\nEMAIL:mailto:tom%40example.net\r\n"
     "URL:tel:kept\r\n",
     {"TEL;cell:+1-555-0100", "EMAIL:tom@example.net", "URL:tel:kept"}},
    {"QuotedPrintableSoftBreaks",
     "NOTE;ENCODING=QUOTED-PRINTABLE:Met at=\r\n the fair=0D=0A=\r\nLikes tea=3D=\r\n\r\nFN:x\r\n",
     {"NOTE:Met at the fair\r\nLikes tea=", "FN:x"}},
    {"QuotedPrintableBareAndLooseEquals",
     "NOTE;QUOTED-PRINTABLE:a=3Db = c=4\r\n",
     {"NOTE:a=b = c=4"}},
    {"QuotedPrintableCharset",
     "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Brown;Zo=EB\r\n"
     "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Zo=C3=AB\r\n",
     {"N:Brown|Zo\xC3\xAB", "FN:Zo\xC3\xAB"}},
    {"RawCharset", "FN;CHARSET=windows-1252:Jos\xE9 \x80\r\n", {"FN:Jos\xC3\xA9 \xE2\x82\xAC"}},
    {"ByteNotInCharsetMarked",
     "FN;CHARSET=windows-1252:a\x81z\r\n",
     {std::string("FN:a") + kNotValidMark + "z"}},
    {"GroupLabelsAsTypes",
     "item1.TEL:5\r\nitem1.X-ABLabel:_$!<Mobile>!$_\r\nITEM2.EMAIL:e\r\nitem2.X-ABLabel:Studio\r\n",
     {"item1.TEL;mobile:5", "item1.X-ABLABEL:_$!<Mobile>!$_", "ITEM2.EMAIL;studio:e",
      "item2.X-ABLABEL:Studio"}},
    {"NamesInAnyCase", "tel;type=Home:1\r\nx-Skype:pri\r\n", {"TEL;home:1", "X-SKYPE:pri"}},
    {"Base64Passed30",
     "PHOTO;ENCODING=b;TYPE=JPEG:" + test::Base64Picture(300, 74, " ") + "FN:after\r\n",
     {"FN:after"}},
    {"Base64Passed21InLinesOfTheirOwn",
     "PHOTO;ENCODING=BASE64;TYPE=GIF:" + test::Base64Picture(300, 76, "") + "\r\nFN:after\r\n",
     {"FN:after"}},
    {"Base64Passed21IndentedUpToAnEmptyLine",
     "KEY;BASE64:" + test::Base64Picture(300, 72, "  ") + "\r\nFN:after\r\n",
     {"FN:after"}},
    {"Base64OfAnyPropertyPassed", "X-THING;ENCODING=b:AAAA\r\nFN:after\r\n", {"FN:after"}},
    {"DataUriPassed",
     "PHOTO:data:image/png;base64,iVBOR\r\n w0KGgo=\r\nFN:after\r\n",
     {"FN:after"}},
    {"BirthdaysAsCardDates",
     "BDAY:19700314\r\nBDAY:1970-03-14\r\nBDAY:--0314\r\nBDAY:1970-03-14T10:20:30Z\r\n"
     "BDAY:19700314T102030\r\nBDAY;VALUE=text:circa 1800\r\nBDAY:1970\r\n",
     {"BDAY:1970-03-14", "BDAY:1970-03-14", "BDAY:--03-14", "BDAY:1970-03-14", "BDAY:1970-03-14",
      "BDAY:circa 1800", "BDAY:1970"}},
    {"AgentVcardInsidePassed",
     "FN:boss\r\nAGENT:\r\nBEGIN:VCARD\r\nFN:assistant\r\nEND:VCARD\r\nNOTE:after\r\n",
     {"FN:boss", "AGENT:", "NOTE:after"}},
    {"EmptyValuesAndBlankLines", "NOTE:\r\n\r\n   \r\nFN:x\r\n", {"NOTE:", "FN:x"}},
};

// Makes a separate test of each case, so one that fails neither hides the others nor has to be
// searched for by its index.
INSTANTIATE_TEST_SUITE_P(Cases, VcardProperties, testing::ValuesIn(kCases), CaseName<Case>);

// Covers the edges of the input: a byte-order mark is skipped, empty lines between vCards are
// passed over, BEGIN and END match in any case, and the last END needs no line end. Input with
// nothing in it gives no cards and is not refused.
TEST(VcardReader, SeveralVcardsAfterAByteOrderMark) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBF" directly before "BEGIN" would swallow the B and the E.
    const auto cards = Read(
        "\xEF\xBB\xBF"
        "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\n\r\n"
        "begin:vcard\nFN:b\nend:vcard");
    EXPECT_EQ(cards, (std::vector<std::vector<std::string>>{{"FN:a"}, {"FN:b"}}));
    EXPECT_TRUE(Read("").empty());
    EXPECT_TRUE(Read("\r\n\r\n").empty());
}

TEST(VcardReader, CharsetOfConvertedInputOnlyForQuotedPrintable) {
    // --encoding made the input UTF-8 already: a raw value's CHARSET is what
    // it was, but quoted-printable's bytes were not converted.
    const auto cards = Read(
        "BEGIN:VCARD\r\nFN;CHARSET=ISO-8859-1:Zo\xC3\xAB\r\n"
        "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Zo=EB\r\nEND:VCARD\r\n",
        true);
    ASSERT_EQ(cards.size(), 1u);
    // Both values end as the same two bytes, C3 AB, by different ways: the raw one is left alone,
    // and "=EB" is converted from ISO-8859-1. Converting the raw one again would give four bytes,
    // C3 83 C2 AB.
    EXPECT_EQ(cards[0], (std::vector<std::string>{"FN:Zo\xC3\xAB", "N:Zo\xC3\xAB"}));
}

TEST(VcardReader, EachPropertyKnowsItsLineAndCharset) {
    StringSource source(
        "\r\nBEGIN:VCARD\r\nNOTE:a\r\n b\r\nFN;CHARSET=ISO-8859-1:x\r\nTEL;ENCODING=QUOTED-"
        "PRINTABLE:1=\r\n2\r\nEMAIL:e\r\nEND:VCARD\r\n");
    VcardReader reader(source);
    Vcard card;
    ASSERT_TRUE(reader.Next(card));
    EXPECT_EQ(card.line, 2);
    ASSERT_EQ(card.properties.size(), 4u);
    EXPECT_EQ(card.properties[0].line, 3);
    EXPECT_EQ(card.properties[1].line, 5);
    EXPECT_EQ(card.properties[1].charset, "ISO-8859-1");
    EXPECT_EQ(card.properties[2].line, 6);
    EXPECT_EQ(card.properties[3].line, 8);
}

TEST(VcardReader, PreferredFirstThenInOrder) {
    StringSource source(
        "BEGIN:VCARD\r\nEMAIL:a\r\nEMAIL;PREF=2:b\r\nEMAIL:c\r\nEMAIL;TYPE=pref:d\r\nEND:"
        "VCARD\r\n");
    VcardReader reader(source);
    Vcard card;
    ASSERT_TRUE(reader.Next(card));
    std::string order;
    for (const VcardProperty* p : Ranked(card, "EMAIL")) order += p->components[0];
    // The type "pref" counts as preference 1, so d comes before b with its 2; a and c have none
    // and follow in the order of the input.
    EXPECT_EQ(order, "dbac");
}

// A value past what is kept keeps its start, cut at a whole character.
TEST(VcardReader, LongValueCutAtAWholeCharacter) {
    // One byte short of the limit, so that the limit falls between the two bytes of the first
    // \xC3\xA9. The half character has to go, leaving exactly the letters; the next property is
    // then read whole and not marked as cut.
    const std::string note(kKeptValueBytes - 1, 'a');
    const std::string input =
        "BEGIN:VCARD\r\nNOTE:" + note + "\xC3\xA9\xC3\xA9" + "\r\nFN:short\r\nEND:VCARD\r\n";
    StringSource source(input);
    VcardReader reader(source);
    Vcard card;
    ASSERT_TRUE(reader.Next(card));
    ASSERT_EQ(card.properties.size(), 2u);
    EXPECT_TRUE(card.properties[0].cut);
    EXPECT_EQ(card.properties[0].components[0], note);
    EXPECT_FALSE(card.properties[1].cut);
}

// Bytes made as they are asked for: a vCard whose photo is far larger than
// anything the reader keeps, and then a second vCard.
class HugePhoto : public ByteSource {
  public:
    explicit HugePhoto(std::size_t photoBytes) : photo_(photoBytes) {}

  private:
    // Gives the head, the photo and the tail in turn, crossing from one to the next within a call,
    // so a short count or 0 comes only when all three are used up.
    std::size_t ReadSome(char* buf, std::size_t n) override {
        std::size_t given = 0;
        while (given < n) {
            if (at_ < head_.size()) {
                buf[given++] = head_[at_++];
            } else if (sent_ < photo_) {
                // Photo lines are 75 bytes long: a space that marks the line as folded, 73 letters
                // and a line feed. Without the space the second line would no longer belong to
                // PHOTO.
                buf[given++] = sent_ % 75 == 74 ? '\n' : (sent_ % 75 == 0 ? ' ' : 'A');
                ++sent_;
            } else if (tailAt_ < tail_.size()) {
                buf[given++] = tail_[tailAt_++];
            } else {
                break;
            }
        }
        return given;
    }
    const std::string head_ = "BEGIN:VCARD\nFN:first\nPHOTO;ENCODING=b:AAAA\n";
    const std::string tail_ = "\nNOTE:after\nEND:VCARD\nBEGIN:VCARD\nFN:second\nEND:VCARD\n";
    // `sent_` counts photo bytes, while `at_` and `tailAt_` are places in the head and the tail.
    // They only grow, so a source can be read through once.
    std::size_t photo_, sent_ = 0, at_ = 0, tailAt_ = 0;
};

TEST(VcardReader, PhotoPassedOverWithoutBeingKept) {
    // 8 MiB is eight times the 1 MiB that a vCard may hold besides its pictures, so Next would
    // throw if the photo's bytes were counted. The last photo line is a short one of 8 bytes,
    // which the line feed at the start of the tail ends.
    HugePhoto source(std::size_t{8} << 20);
    VcardReader reader(source);
    Vcard card;
    ASSERT_TRUE(reader.Next(card));
    ASSERT_EQ(card.properties.size(), 2u);
    EXPECT_EQ(card.properties[1].name, "NOTE");
    ASSERT_TRUE(reader.Next(card));
    EXPECT_EQ(card.properties[0].components[0], "second");
    EXPECT_FALSE(reader.Next(card));
}

struct Refusal {
    const char* name;
    std::string input;
    std::string message;  // "line N: ..."
};

class VcardRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(VcardRefusals, NameTheLine) {
    for (const std::size_t chunk : {std::size_t{1}, SIZE_MAX}) {
        StringSource source(GetParam().input, chunk);
        VcardReader reader(source);
        Vcard card;
        try {
            // Cards before the fault may be read without complaint, so the loop goes on until Next
            // throws. If it reaches the end of the input instead, the line after it records the
            // failure.
            while (reader.Next(card)) {
            }
            ADD_FAILURE() << "read without an error";
        } catch (const VcardError& e) {
            EXPECT_EQ(Described(e), GetParam().message);
        }
    }
}

const Refusal kRefusals[] = {
    {"PropertyBeforeBegin", "FN:x\r\n", "line 1: not in a vCard, which starts with BEGIN:VCARD"},
    {"CsvIsNoVcard", "First Name,Last Name\r\nJo,Bloggs\r\n",
     "line 1: not in a vCard, which starts with BEGIN:VCARD"},
    {"BeginOfSomethingElse", "BEGIN:VCALENDAR\r\n",
     "line 1: not in a vCard, which starts with BEGIN:VCARD"},
    {"NoEnd", "\r\nBEGIN:VCARD\r\nFN:x\r\n",
     "line 2: the input ends inside the vCard begun here, before its END:VCARD"},
    {"WrongEnd", "BEGIN:VCARD\r\nFN:x\r\nEND:VCALENDAR\r\n",
     "line 3: \"END:VCALENDAR\" where the vCard begun at line 1 ends"},
    {"LineWithoutColon", "BEGIN:VCARD\r\nFN:x\r\nLikes tea.\r\nEND:VCARD\r\n",
     "line 3: a line without the ':' of a vCard property"},
    {"NotAName", "BEGIN:VCARD\r\nF N:x\r\nEND:VCARD\r\n",
     "line 2: \"F N\" is not the name of a vCard property"},
    {"UnknownCharset", "BEGIN:VCARD\r\nFN;CHARSET=NO-SUCH-SET:x\r\nEND:VCARD\r\n",
     "line 2: \"CHARSET=NO-SUCH-SET\" is not a character set known here; iconv -l lists those "
     "that are"},
    {"CharsetWithAControl", "BEGIN:VCARD\r\nFN;CHARSET=UTF-8\x11:x\r\nEND:VCARD\r\n",
     "line 2: \"CHARSET=UTF-8<U+0011>\" is not a character set known here; iconv -l lists "
     "those that are"},
    {"Utf16",
     std::string("\xFF\xFE"
                 "B\0E\0",
                 6),
     "line 1: the input starts with a UTF-16 byte-order mark: --encoding UTF-16 reads it"},
    {"HeadTooLong", "BEGIN:VCARD\r\nNOTE;X-A=" + std::string(5000, 'a') + ":x\r\nEND:VCARD\r\n",
     "line 2: a property's name and parameters longer than 4096 bytes"},
    {"TooMuchInOneVcard",
     "BEGIN:VCARD\r\n" +
         [] {
             std::string notes;
             // 20 notes of 60000 letters make 1200000 bytes, past the 1048576 of 1 MiB, without a
             // single picture among them.
             for (int i = 0; i < 20; ++i) notes += "NOTE:" + std::string(60000, 'a') + "\r\n";
             return notes;
         }() +
         "END:VCARD\r\n",
     "line 1: the vCard begun here holds more than 1 MiB besides its pictures"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VcardRefusals, testing::ValuesIn(kRefusals), CaseName<Refusal>);

// The three styles read whole, so that the fixtures are what they claim.
TEST(VcardReader, StylesOfPhonesWebAndDesktop) {
    // The indices below count properties in the order of the fixture with VERSION left out, so
    // adding or moving a property there shifts them. The sizes are asserted first because a
    // missing card would make the indexing undefined.
    const auto phone = Read(test::PhoneVcards());
    ASSERT_EQ(phone.size(), 2u);
    EXPECT_EQ(phone[0][0], "N:M\xC3\xBCller|Jos\xC3\xA9||Mr.|");
    EXPECT_EQ(phone[0][7], "NOTE:Met at the fair.\r\nLikes tea.\r\nCall after six.");
    EXPECT_EQ(phone[0].back(), "BDAY:1970-03-14");
    EXPECT_EQ(phone[1][0], "N:Brown|Zo\xC3\xAB|||");

    const auto web = Read(test::WebVcards());
    ASSERT_EQ(web.size(), 2u);
    // "other" is not among the parameters alone to decide: types taken from a group's label are
    // listed with the property's own, and the group's name stays in front as it was written.
    EXPECT_EQ(web[0][6], "item1.EMAIL;internet,other;pref=1:priya@example.com");
    EXPECT_EQ(web[0][13], "item3.ADR;home;pref=1:||1 Orchard Way, Flat 2|Springfield|IL|62704|USA");
    EXPECT_EQ(web[0].back(), "X-SOCIALPROFILE;twitter:https://example.com/pri");

    const auto desktop = Read(test::DesktopVcards());
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop[0][7], "TEL;cell,voice:+1-555-0100");
    EXPECT_EQ(desktop[0][10],
              "NOTE:Sails on Sundays; caf\xC3\xA9 by the quay, ask for S\xC3\xB6ren.");
    EXPECT_EQ(desktop[0].size(), 11u);  // the photo passed over
}

}  // namespace
}  // namespace tabulon::cli
