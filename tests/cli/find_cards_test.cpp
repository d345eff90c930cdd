// find against FIND RECORD over the same cards: the same cards for every
// text, case folded alike; grep's statuses; the rows as export writes them,
// with --numbers and as an address-book query.

#include "cli/find_cards.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/caught_output.hpp"
#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// Code page 437 letters: 0x82 e acute, 0x90 E acute, 0x81 u diaeresis,
// 0x9A U diaeresis, 0xA4 n tilde, 0xA5 N tilde, 0x98 y diaeresis.
const std::vector<std::vector<std::string>> kCards = {
    {"Anna", "Smith", "", "", "", "", "", "anna@example.org"},
    {"Ren\x82", "Blacksmith", "", "", "Caf\x90 Town"},
    {"J\x9A"
     "rgen",
     "M\x81ller", "", "", "", "", "", "", "", "", "", "", "smith in the note"},
    {"Pe\xA4"
     "a",
     "Ib\xA5"
     "ez",
     "", "", "", "", "", "", "", "ANN"},
    {"Ann", "Lee", "", "", "", "", "", "",
     "Ha\x98"
     "dn"},
    {},
};

std::string AllCards() {
    std::string out;
    for (const auto& card : kCards) out += Card(card);
    return out;
}

// The card numbers FIND RECORD shows for the text, typed at a terminal,
// answering Y to every match.
std::vector<int> ShownByFind(const TempDir& dir, const std::string& typed) {
    Scenario s;
    s.dir.Write("zapis.dat", dir.Read("zapis.dat"));
    s.TypeAtTerminal(typed).Type("<enter>");
    for (std::size_t i = 0; i <= kCards.size(); ++i) s.Type("y");
    EXPECT_TRUE(s.RunOperation(FindRecord)) << typed;
    std::vector<int> shown;
    // The last match stays on the screen under the not-found line.
    for (const Screen& frame : s.backend.frames())
        if (frame.Text(22, 29, 22) == "Find next match (Y/N)?" &&
            frame.Text(24, 25, 15) != "MATCH NOT FOUND")
            shown.push_back(std::stoi(frame.Text(6, 61, 6)));
    return shown;
}

Caught Find(const TempDir& dir, const std::string& text, const cli::TransferOptions& o) {
    return Catch([&](cli::Output& output) {
        return cli::FindCards(dir.fd(), PosixFileSystem(), text, o, output);
    });
}

// The numbers of the rows find writes with --numbers --no-header.
std::vector<int> WrittenByFind(const TempDir& dir, const std::string& text) {
    cli::TransferOptions o;
    o.numbers = true;
    o.header = false;
    const Caught c = Find(dir, text, o);
    std::vector<int> written;
    for (std::size_t at = 0; at < c.out.size(); at = c.out.find('\n', at) + 1)
        written.push_back(std::stoi(c.out.substr(at)));
    EXPECT_EQ(c.status, written.empty() ? 1 : 0) << text;
    EXPECT_EQ(c.err, "") << text;
    return written;
}

TEST(FindCards, FindsWhatFindRecordShows) {
    TempDir dir;
    dir.Write("zapis.dat", AllCards());
    const char* const texts[] = {"smith", "SMITH", "Smi",   "é",      "É",         "café",
                                 "CAFÉ",  "ü",     "Ü",     "MÜLLER", "jürgen",    "ñ",
                                 "IBÑEZ", "hay",   "HAYDN", "haÿdn",  "ann",       "ANN ",
                                 " ",     "",      "note",  "x",      "blacksmith"};
    for (const char* text : texts) {
        const std::vector<int> shown = ShownByFind(dir, text);
        EXPECT_EQ(WrittenByFind(dir, text), shown) << text;
    }
    // A few the table must hold, so that it shows folding at all.
    EXPECT_EQ(ShownByFind(dir, "É"), (std::vector<int>{2}));
    EXPECT_EQ(ShownByFind(dir, "ü"), (std::vector<int>{3}));
    EXPECT_EQ(ShownByFind(dir, "smith"), (std::vector<int>{1, 2}));
    EXPECT_EQ(ShownByFind(dir, "HAYDN"), (std::vector<int>{5}));  // y diaeresis folds to Y
    EXPECT_EQ(ShownByFind(dir, "").size(), kCards.size());
}

TEST(FindCards, StatusesAsGrepHasThem) {
    TempDir dir;
    dir.Write("zapis.dat", AllCards());
    dir.Write("setdata.dat", NumberedTitles());
    Caught c = Find(dir, "lee", {});
    EXPECT_EQ(c.status, cli::kFound);
    EXPECT_EQ(c.out,
              "TITLE 1,TITLE 2,TITLE 3,TITLE 4,TITLE 5,TITLE 6,TITLE 7,TITLE 8,TITLE 9,"
              "TITLE 10,TITLE 11,TITLE 12,TITLE 13\r\nAnn,Lee,,,,,,,Ha\xC3\xBF"
              "dn,,,,\r\n");
    c = Find(dir, "nobody", {});
    EXPECT_EQ(c.status, cli::kNoneFound);
    EXPECT_EQ(c.err, "");

    // No card can hold a character code page 437 lacks, nor a line break.
    for (const char* text : {"€", "a\nb", "\xFF"}) {
        c = Find(dir, text, {});
        EXPECT_EQ(c.status, cli::kFindError) << text;
        EXPECT_EQ(c.out, "") << text;
        EXPECT_NE(c.err.find("the TEXT"), std::string::npos) << c.err;
    }
    // A record file that cannot be read is an error, not "none found".
    TempDir broken;
    ASSERT_EQ(mkdir(broken.File("zapis.dat").c_str(), 0700), 0);
    c = Find(broken, "x", {});
    EXPECT_EQ(c.status, cli::kFindError);
    EXPECT_NE(c.err.find("zapis.dat: not a regular file"), std::string::npos) << c.err;
    // As vCards: one for each card found.
    cli::TransferOptions vcard;
    vcard.format = cli::FileFormat::Vcard;
    c = Find(dir, "smith", vcard);
    EXPECT_EQ(c.status, cli::kFound);
    EXPECT_TRUE(c.out.starts_with("BEGIN:VCARD\r\n")) << c.out;
    EXPECT_NE(c.out.find("N:Smith;Anna;"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("N:Blacksmith;Ren\xC3\xA9;"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("M\xC3\xBCller"), std::string::npos) << c.out;  // only its note
    // Columns that are not there are an error too.
    cli::TransferOptions o;
    o.columns = "Nope";
    EXPECT_EQ(Find(dir, "lee", o).status, cli::kFindError);
}

// The address-book query: the cards with an e-mail address among those
// found, each as address, name and organisation.
TEST(FindCards, AsAnAddressBookQuery) {
    TempDir dir;
    dir.Write("zapis.dat",
              Card({"Anna", "Smith", "", "", "", "", "", "anna@example.org", "Smith & Co"}) +
                  Card({"", "Jones", "", "", "", "", "", "jones@example.org"}) +
                  Card({"Bo", "", "", "", "", "", "", "bo@example.org"}) + Card({"Jo", "Smith"}) +
                  Card({"Ti\x82", "", "", "", "", "", "", "  "}));
    cli::TransferOptions o;
    o.format = cli::FileFormat::Mutt;
    Caught c = Find(dir, "", o);
    EXPECT_EQ(c.status, cli::kFound);
    EXPECT_EQ(c.out,
              "TABULON: the cards with an e-mail address\n"
              "anna@example.org\tAnna Smith\tSmith & Co\n"
              "jones@example.org\tJones\t\n"
              "bo@example.org\tBo\t\n");
    // Found, but without an address: nothing for the query, so none found.
    c = Find(dir, "Tié", o);
    EXPECT_EQ(c.status, cli::kNoneFound);
    EXPECT_EQ(c.out, "TABULON: the cards with an e-mail address\n");
}

}  // namespace
}  // namespace tabulon::test
