// Cards from vCards: the values as import takes them, the titles, what is
// refused, the format told by the input, and export then import giving back
// the card files byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "cli/card_text.hpp"
#include "cli/command_failure.hpp"
#include "cli/export_cards.hpp"
#include "cli/import_cards.hpp"
#include "cli/refusals.hpp"
#include "cli/vcard_card_reader.hpp"
#include "cli/vcard_reader.hpp"
#include "cli/vcard_styles.hpp"
#include "store/card_record.hpp"
#include "store/card_sink.hpp"
#include "store/field_titles.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::cli {
namespace {

using test::TempDir;

// Each card's fields as text, trailing blanks left out.
std::vector<std::vector<std::string>> Cards(const std::string& records) {
    std::vector<std::vector<std::string>> cards;
    // A piece at the end shorter than a whole record is passed over, so a torn card shows up as a
    // missing row.
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        CardRecord card;
        std::copy(records.begin() + static_cast<long>(at),
                  records.begin() + static_cast<long>(at + kRecordSize), card.bytes.begin());
        cards.emplace_back();
        // Fields count from 1 and the row from 0: field k is read back as [k - 1], so [12] in the
        // tests below is field 13.
        for (int k = 1; k <= kFieldCount; ++k) {
            // A new string for each field, because AppendStoredAsText adds to what is there. It
            // gives UTF-8, which is why the rows expected below are UTF-8 although the cards are
            // in code page 437.
            std::string text;
            AppendStoredAsText(text, card.Field(k));
            cards.back().push_back(text);
        }
    }
    return cards;
}

std::vector<std::string> Titles(const std::string& file) {
    FieldTitles titles;
    // The length copied is the file's, so the caller must pass no more than the title bytes hold.
    std::copy(file.begin(), file.end(), titles.bytes.begin());
    std::vector<std::string> out;
    for (int k = 1; k <= kFieldCount; ++k) {
        std::string text;
        AppendStoredAsText(text, titles.Title(k));
        out.push_back(text);
    }
    return out;
}

ImportOutcome Import(const TempDir& d, const std::string& input, TransferOptions o = {}) {
    // The import runs on the real file system in the test's own directory. Two calls with the same
    // directory add up: the second finds the cards and titles that the first left.
    StringSource source(input);
    return ImportCards(d.fd(), PosixFileSystem(), source, o);
}

TransferOptions Vcards() {
    TransferOptions o;
    o.format = FileFormat::Vcard;
    return o;
}

// The three styles go in as one input, so a single run has to recognise each card's style. The
// directory starts empty, hence the counter of 5 and the titles being set.
TEST(ImportVcard, TheThreeStylesAsCards) {
    TempDir d;
    const ImportOutcome outcome =
        Import(d, test::PhoneVcards() + test::WebVcards() + test::DesktopVcards(), Vcards());
    EXPECT_EQ(outcome.added, 5);
    EXPECT_TRUE(outcome.titlesSet);
    EXPECT_EQ(outcome.joined, 2);  // the phone's note and the web address book's
    EXPECT_EQ(d.Read("data.idx"), " 5 \r\n");
    using Row = std::vector<std::string>;
    // The columns are in the order of the titles checked below. A company has its name in field 2
    // as well as in field 9, and a birthday without a year stays as --03-14.
    EXPECT_EQ(
        Cards(d.Read("zapis.dat")),
        (std::vector<Row>{
            {"Jos\xC3\xA9", "M\xC3\xBCller", "07700 900123", "12 Mill Lane", "Leeds", "LS1 4AB",
             "United Kingdom", "jose.muller@example.org", "Fair Wind Ltd", "Mr.", "1970-03-14",
             "0113 496 0000", "Met at the fair. Likes tea. Call after six."},
            {"Zo\xC3\xAB", "Brown", "07700 900456", "", "York", "", "", "", "", "", "", "", ""},
            {"Priya", "Raman", "+1 555 0100", "1 Orchard Way, Flat 2", "Springfield", "62704",
             "USA", "priya@example.com", "Raman & Sons, Ltd", "Dr.", "1985-04-12", "+1 555 0142",
             "Plays the cello. Moved in May; new address."},
            {"", "Fair Wind Ltd", "0113 496 0123", "", "", "", "", "", "Fair Wind Ltd", "", "", "",
             ""},
            {"Tom", "Okafor", "+1-555-0100", "Harbour Road 5", "Bergen", "5003", "Norway",
             "tom@example.net", "", "", "--03-14", "+44-113-496-0000",
             "Sails on Sundays; caf\xC3\xA9 by the quay, ask for S\xC3\xB6ren."}}));
    EXPECT_EQ(Titles(d.Read("setdata.dat")),
              (Row{"First name", "Last name", "Mobile", "Street", "City", "Postcode", "Country",
                   "E-mail", "Organisation", "Title", "Birthday", "Phone", "Note"}));
}

// A title file that is there stays byte for byte, unless titlesFromHeader asks for new titles.
TEST(ImportVcard, TitlesOnlyWhereThereAreNone) {
    TempDir d;
    FieldTitles mine;
    for (int k = 1; k <= kFieldCount; ++k) mine.SetTitle(k, "mine");
    const std::string titles(reinterpret_cast<const char*>(mine.bytes.data()), kTitlesSize);
    d.Write("setdata.dat", titles);
    EXPECT_FALSE(Import(d, test::DesktopVcards(), Vcards()).titlesSet);
    EXPECT_EQ(d.Read("setdata.dat"), titles);

    // --titles-from-header: the columns' names, a long one cut and said.
    TransferOptions o = Vcards();
    // Three entries fill fields 1 to 3. The empty second one leaves field 2 without a property
    // and, as checked below, with an empty title.
    o.columns = "N.family,,ADR;TYPE=work.locality";
    o.titlesFromHeader = true;
    // This import adds to the cards of the one above, so its own card is the last, the one that
    // back() reads.
    const ImportOutcome outcome = Import(d, test::DesktopVcards(), o);
    EXPECT_EQ(outcome.notes, std::vector<std::string>{
                                 "the title \"ADR;TYPE=work.locality\" is cut to 14 characters"});
    const std::vector<std::string> set = Titles(d.Read("setdata.dat"));
    EXPECT_EQ(set[0], "N.family");
    EXPECT_EQ(set[1], "");
    // The name has 22 characters and a title holds 14: "ADR;TYPE=" is 9, "work" makes 13 and the
    // dot 14. Only the title is cut; the column still finds the whole name's value, Bergen.
    EXPECT_EQ(set[2], "ADR;TYPE=work.");
    EXPECT_EQ(Cards(d.Read("zapis.dat")).back()[2], "Bergen");
}

// The format told by the first bytes: vCard after a byte-order mark and
// blank lines, CSV otherwise.
TEST(ImportVcard, FormatToldByTheInput) {
    // No format is set, so the import has to decide from the input alone.
    const TransferOptions told;
    TempDir a;
    // Leading blanks and small letters do not hide the BEGIN. The card has no N, so its names come
    // from FN: "Ann Lee" is split and Lee lands in field 2.
    EXPECT_TRUE(
        Import(a, "\xEF\xBB\xBF\r\n\r\n  begin:vcard\r\nFN:Ann Lee\r\nEND:VCARD\r\n", told).vcard);
    EXPECT_EQ(Cards(a.Read("zapis.dat"))[0][1], "Lee");
    TempDir b;
    // A comma where vCard has a colon makes this CSV. Its first row is the header, so card 0 is
    // the second row.
    EXPECT_FALSE(Import(b, "BEGIN,VCARD\r\nAnn,Lee\r\n", told).vcard);
    EXPECT_EQ(Cards(b.Read("zapis.dat"))[0][1], "Lee");
    // UTF-16, told with its NULs left out and read by its byte-order mark.
    TempDir c;
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each character makes little-endian UTF-16, as the mark FF FE says. This
    // holds only for characters below 256, such as \xEB, whose code is the same in UTF-16.
    for (const char ch : std::string("BEGIN:VCARD\r\nFN:Zo\xEB Lee\r\nEND:VCARD\r\n")) {
        utf16 += ch;
        utf16 += '\0';
    }
    EXPECT_TRUE(Import(c, utf16, told).vcard);
    EXPECT_EQ(Cards(c.Read("zapis.dat"))[0][0], "Zo\xC3\xAB");
}

// One case of the table below. An empty message means that the input is accepted; the name becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct Refusal {
    const char* name;
    std::string vcard;
    std::string message;
    bool truncate = false;
};

template <class P>
std::string CaseName(const testing::TestParamInfo<P>& i) {
    return i.param.name;
}

class VcardValueRefusals : public testing::TestWithParam<Refusal> {};

// What the reader refuses, a line each, or nothing.
std::string Refused(const std::string& input, const TransferOptions& options,
                    const CardsThere& there = {}) {
    // The reader is run on its own with a sink in memory, so no card directory is needed.
    StringSource source(input);
    VcardCardReader reader(source, options);
    CardSink sink;
    try {
        reader.Read(sink, there);
    } catch (const InputRefused& refused) {
        // Refusals tied to input lines are gathered and come back with a line break after each.
        // The two kinds caught below stop at once and come back without one, so the expected
        // strings differ in their ending.
        std::string lines;
        for (const std::string& line : refused.refusals.Lines()) lines += line + "\n";
        return lines;
    } catch (const CommandFailure& f) {
        return f.what();
    } catch (const ColumnError& e) {
        return "--columns: " + e.message;
    }
    return "";
}

TEST_P(VcardValueRefusals, SayTheLineAndTheProperty) {
    TransferOptions options;
    options.truncate = GetParam().truncate;
    const std::string& message = GetParam().message;
    // The line break is the one Refused puts after each gathered line; an accepted input gives ""
    // without it.
    EXPECT_EQ(Refused(GetParam().vcard, options), message.empty() ? "" : message + "\n");
}

std::string VcardOf(const std::string& properties) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n" + properties + "END:VCARD\r\n";
}

// Lengths and positions count characters, not bytes: in "Café €" the euro sign is character 6,
// though é takes two bytes. A note is measured after its line breaks are joined: 30 + 1 + 20 = 51,
// one over 50. In an N value the position counts within the component, so the bad byte in
// "Lee;A\x81z" is character 2, not 6. A value past kKeptValueBytes is not kept whole, so its
// message gives no exact length. The last case has bad bytes in a property that no field takes,
// and passes.
const Refusal kRefusals[] = {
    {"TooLong", VcardOf("TEL;TYPE=cell:+44 113 496 0000 ext 12\r\n"),
     "line 4: TEL: 23 characters, more than field 3's 15 (--truncate cuts them)"},
    {"TooLongTruncated", VcardOf("TEL;TYPE=cell:+44 113 496 0000 ext 12\r\n"), "", true},
    {"NoteLongerOnceJoined",
     VcardOf("NOTE:" + std::string(30, 'a') + "\\n" + std::string(20, 'b') + "\r\n"),
     "line 4: NOTE: 51 characters, more than field 13's 50 (--truncate cuts them)"},
    {"NoCodePageForm", VcardOf("ORG:Caf\xC3\xA9 \xE2\x82\xAC\r\n"),
     "line 4: ORG: \"\xE2\x82\xAC\" (character 6) has no code page 437 form (--transliterate "
     "makes it \"EUR\")"},
    {"InvalidUtf8", VcardOf("NOTE:a\xFFz\r\n"),
     "line 4: NOTE: not valid UTF-8 (character 2); if the file is not UTF-8, name its character "
     "set with --encoding (such as windows-1252)"},
    {"NotValidInItsCharset", VcardOf("N;CHARSET=windows-1252:Lee;A\x81z\r\n"),
     "line 4: N: not valid CHARSET=windows-1252 (character 2)"},
    {"LongerThanWhatIsKept", VcardOf("NOTE:" + std::string(kKeptValueBytes + 10, 'a') + "\r\n"),
     "line 4: NOTE: more than 64 KiB, more than field 13's 50 characters (--truncate cuts it)"},
    {"LongerThanWhatIsKeptTruncated",
     VcardOf("NOTE:" + std::string(kKeptValueBytes + 10, 'a') + "\r\n"), "", true},
    {"NotVcard", "Name,Phone\r\n", "line 1: not in a vCard, which starts with BEGIN:VCARD"},
    {"UnusedPropertiesNotLookedAt", VcardOf("X-JUNK:\xFF\xE2\x82\xAC\r\n"), ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, VcardValueRefusals, testing::ValuesIn(kRefusals),
                         CaseName<Refusal>);

// Every refused value in one run, in the order of their lines, up to the
// first thing that is not vCard.
TEST(ImportVcard, EveryRefusalInOneRun) {
    const std::string input = "BEGIN:VCARD\r\nNOTE:" + std::string(60, 'x') +
                              "\r\nN:" + std::string(30, 'y') + ";Ann\r\nEND:VCARD\r\n" +
                              VcardOf("ORG:\xE2\x82\xAC\r\n") + "FN:after\r\n";
    EXPECT_EQ(Refused(input, {}),
              "line 2: NOTE: 60 characters, more than field 13's 50 (--truncate cuts them)\n"
              "line 3: N: 30 characters, more than field 2's 25 (--truncate cuts them)\n"
              "line 8: ORG: \"\xE2\x82\xAC\" (character 1) has no code page 437 form "
              "(--transliterate makes it \"EUR\")\n"
              "line 10: not in a vCard, which starts with BEGIN:VCARD\n");
}

TEST(ImportVcard, TransliteratedAndCutAsCsvSaysThem) {
    TempDir d;
    TransferOptions o = Vcards();
    o.transliterate = true;
    o.truncate = true;
    const ImportOutcome outcome = Import(
        d, VcardOf("ORG:Caf\xC3\xA9 \xE2\x82\xAC\r\nNOTE:" + std::string(60, 'x') + "\r\n"), o);
    EXPECT_EQ(outcome.notes,
              (std::vector<std::string>{
                  "1 value longer than its field was cut to fit, at line 5 (NOTE)",
                  "1 character without a code page 437 form became its nearest, at line 4 "
                  "(ORG): \"\xE2\x82\xAC\" became \"EUR\""}));
    const auto card = Cards(d.Read("zapis.dat"))[0];
    // The euro sign grows to three letters, so the stored text has 8 characters where the input
    // had 6.
    EXPECT_EQ(card[8], "Caf\xC3\xA9 EUR");
    EXPECT_EQ(card[12], std::string(50, 'x'));
}

TEST(ImportVcard, OptionsOfCsvAndColumnsRefused) {
    // This vCard is good by itself, so what is refused below comes from the options alone.
    const std::string vcard = VcardOf("");
    TransferOptions noHeader;
    noHeader.header = false;
    EXPECT_EQ(Refused(vcard, noHeader),
              "the input is vCard, which has no header row: --no-header is for CSV");
    TransferOptions semicolons;
    semicolons.delimiter = ';';
    EXPECT_EQ(Refused(vcard, semicolons), "the input is vCard: --delimiter is for CSV");
    TransferOptions byNumber;
    // Entries count from 1, so the number 2 given as a column is itself entry 2.
    byNumber.columns = "N.family,2";
    EXPECT_EQ(Refused(vcard, byNumber),
              "--columns: entry 2: 2: a vCard's columns are named, such as N.family or "
              "TEL;TYPE=cell, not numbered");
    TransferOptions fourteen;
    fourteen.columns = "FN,FN,FN,FN,FN,FN,FN,FN,FN,FN,FN,FN,FN,FN";
    EXPECT_EQ(Refused(vcard, fourteen), "--columns: 14 entries, more than the 13 fields of a card");
}

TEST(ImportVcard, TheCardPastTheLimitRefusedAtItsLine) {
    EXPECT_EQ(Refused(VcardOf("") + "\r\n" + VcardOf(""), {}, {kMaxRecordNumber - 1, nullptr}),
              "line 6: the cards would number 32768, past the limit of 32767\n");
}

// Cards of every code page 437 character but code 0, cards that the layout
// would read otherwise, through export and import: the same bytes.
std::string RoundTripCards() {
    std::string records;
    const auto add = [&](const std::map<int, std::string>& fields) {
        CardRecord card;
        // Fields not named stay blank, as the comparison covers all the bytes of a record.
        card.bytes.fill(' ');
        for (const auto& [k, text] : fields) card.SetField(k, text);
        records.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    };
    // Five cards, starting at codes 1, 54, 107, 160 and 213. A record is longer than the step of
    // 53, so together they hold every code from 1 to 255.
    for (int start = 1; start < 256; start += 53) {
        std::string codes;
        // The remainder runs from 0 to 254 and the added 1 keeps code 0 out: after 255 comes 1
        // again.
        for (int i = 0; i < kRecordSize; ++i) codes += static_cast<char>((start + i - 1) % 255 + 1);
        CardRecord card;
        std::copy(codes.begin(), codes.end(), card.bytes.begin());
        records.append(codes);
    }
    // A wholly blank card still has to come back as a card, or the later ones would move up.
    add({});
    add({{12, "0113 496 0000"}});                           // a phone without a mobile
    // This card and the next differ only in field 2, so the file must tell them apart.
    add({{9, "Fair Wind Ltd"}});                            // an organisation without a name
    add({{2, "Fair Wind Ltd"}, {9, "Fair Wind Ltd"}});      // a company's card
    add({{10, "Dr."}});                                     // a prefix alone
    add({{1, "  Jo"}, {2, "Lee"}, {11, "14/3/1970"}});      // leading blanks, no date
    // The note holds a backslash and an n, not a line break. Read back as a break it would be
    // joined, which changes the bytes and the joined count.
    add({{2, "Lee"}, {11, "--03-14"}, {13, "a\\nb;c,d"}});  // escapes, a yearless birthday
    // Both names are in field 1, and import must not split them as it splits a plain FN.
    add({{1, "Sam Lee"}, {5, "Leeds"}});                    // a city without a street
    return records;
}

void RoundTrip(const std::string& records, const std::optional<std::string>& columns) {
    TempDir from;
    // Only the cards are written: the export runs without a counter or a title file.
    from.Write("zapis.dat", records);
    TransferOptions a = Vcards();
    a.columns = columns;
    const std::string file = from.File("cards.vcf");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // A failure here leaves only this function; the calling test goes on.
    ASSERT_GE(fd, 0);
    Output output(fd);
    EXPECT_EQ(ExportCards(from.fd(), PosixFileSystem(), a, output), 0);
    ::close(fd);

    TempDir to;
    // The same columns serve both ways, and the target is empty, so its card file holds just what
    // came through the vCards.
    const ImportOutcome outcome = Import(to, from.Read("cards.vcf"), a);
    EXPECT_EQ(outcome.added, static_cast<int>(records.size() / kRecordSize));
    EXPECT_EQ(outcome.joined, 0);
    // Compared inside EXPECT_TRUE so that a failure prints the vCards rather than two blocks of
    // raw records.
    EXPECT_TRUE(to.Read("zapis.dat") == records) << from.Read("cards.vcf");
}

TEST(ImportVcard, ExportThenImportGivesBackTheBytes) {
    RoundTrip(RoundTripCards(), std::nullopt);
    // Here the columns do not suit the fields' contents, and the empty fifth entry gives field 5
    // no property at all. Its text, such as Leeds in the last card, must come back all the same.
    RoundTrip(RoundTripCards(),
              "N.family,FN,EMAIL#2,TEL;CELL,,ADR;TYPE=work.street,X-SKYPE,NOTE,ORG,N,BDAY,TEL#2,"
              "NICKNAME");
}

}  // namespace
}  // namespace tabulon::cli
