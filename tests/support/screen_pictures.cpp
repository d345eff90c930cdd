/*
 * Keeps a table of named key scripts and turns any one of them into the screen it leads to.
 * DrawPicture runs the program afresh for each call: it writes the cards, their counter and the
 * field titles into a new scenario's directory, queues the keys, runs, and takes the last frame.
 * The files must be in place before the run, and the data is fixed, so no call depends on one
 * before it.
 */
#include "support/screen_pictures.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "base/signed_number.hpp"
#include "support/card_files.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

// The fields of the cards, in code page 437 ("\x81" is u with diaeresis).
const std::vector<std::vector<std::string>> kCards = {
    {"Anna", "Berger", "0171 5550123", "Lindenweg 4", "Hamburg", "22301", "Germany",
     "anna.berger@example.org", "Berger Design", "Ms", "1984-03-12", "040 5550198",
     "Met at the spring fair; prefers e-mail"},
    {"Tomas", "Novak", "0602 555 014", "Na Spojce 17", "Brno", "602 00", "Czechia",
     "tomas.novak@example.org", "", "Mr", "1979-11-02"},
    {"Maria", "Rossi", "333 5550147", "Via Roma 21", "Bologna", "40121", "Italy",
     "maria.rossi@example.org", "Rossi & Figli", "Dr", "1990-06-30"},
    {"Peter", "Lindqvist", "070 555 0182", "Storgatan 8", "Uppsala", "753 20", "Sweden",
     "peter@example.org"},
    {"Jana", "M\x81ller", "0160 5550176", "Hauptstrasse 112", "Freiburg", "79098", "Germany",
     "jana.mueller@example.org", "Stadtwerke", "", "1968-01-24"},
    {"Sean", "O'Brien", "087 555 0133", "12 Harbour Road", "Cork", "T12 X2Y4", "Ireland",
     "sean.obrien@example.org", "", "Mr"},
    {"Lucie", "Dubois", "06 55 50 12 34", "3 rue des Lilas", "Lyon", "69003", "France",
     "lucie.dubois@example.org", "Atelier Dubois", "Ms", "1995-09-15"},
    {"Karel", "Svoboda", "0731 555 020", "Dlouha 5", "Praha", "110 00", "Czechia"},
};

// In the order of the strings of each card above. A card may stop early: the last one gives eight
// of the thirteen fields.
const std::vector<std::string> kTitles = {"First name", "Last name", "Mobile", "Street",  "City",
                                          "Postcode",   "Country",   "E-mail", "Company", "Title",
                                          "Birthday",   "Phone",     "Note"};

// Each script starts at the main menu with its first item highlighted, so the leading downs choose
// the item: none for FIND, two for BROWSE/EDIT, six for HELP. In add-record the doubled enter
// leaves Company empty, and the missing enter after "1988-" catches the birthday half typed.
constexpr Picture kPictures[] = {
    {"main-menu", "TABULON: the main menu", ""},
    {"find-match", "TABULON: FIND RECORD, a card that holds the text looked for",
     "<enter>berg<enter>"},
    {"add-record", "TABULON: ADD RECORD, the form of a new card being filled in",
     "<down><enter>Eva<enter>Horvath<enter>0905 555 017<enter>Dunajska 9<enter>Bratislava"
     "<enter>811 08<enter>Slovakia<enter>eva.horvath@example.org<enter><enter>Ms<enter>1988-"},
    {"browse-list", "TABULON: BROWSE/EDIT, the list of cards by number and name",
     "<down><down><enter><down><down>"},
    {"record-view", "TABULON: BROWSE/EDIT, one card in full",
     "<down><down><enter><down><down><enter>"},
    {"setup", "TABULON: SETUP, the titles of the thirteen fields",
     "<down><down><down><down><down><enter>"},
    {"help", "TABULON: HELP", "<down><down><down><down><down><down><enter>"},
};

}  // namespace

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << picture.name;
}

// The span views a static array, so it stays valid for the whole run.
std::span<const Picture> Pictures() {
    return kPictures;
}

Screen DrawPicture(const Picture& picture) {
    Scenario s;
    std::string cards;
    for (const auto& card : kCards) cards += Card(card);
    s.dir.Write("zapis.dat", cards);
    // Counted from kCards, eight here, so the counter keeps in step when a card is added.
    s.dir.Write("data.idx", SignedNumber(static_cast<long>(kCards.size())) + "\r\n");
    s.dir.Write("setdata.dat", Titles(kTitles));
    s.Type(picture.keys);
    s.Run();
    // Returned by value, since the scenario that holds the frames ends with this call.
    return s.backend.frames().back();
}

}  // namespace tabulon::test
