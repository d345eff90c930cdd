// check's report says what ADD and import would make of the card files, by
// the same rules they add by.

#include "cli/check_cards.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "cli/caught_output.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::cli {
namespace {

using namespace test::cardfiles;
using test::TempDir;

// One row of the table: a directory to set up and the report expected for it, matched to the last
// byte, closing count included.
struct Case {
    const char* what;
    // Fills a directory that starts empty, so a file it doesn't write is one the report finds
    // missing. It returns void because ASSERT_EQ, used in one row, needs that; a failure there
    // leaves only the lambda.
    std::function<void(const TempDir&)> make;
    std::string report;
};

TEST(CheckCards, SaysWhatAddingWouldMeet) {
    // Two cards make 566 bytes in the SORT row, so one is 283 and these 200 bytes fall short of a
    // whole card.
    const std::string part = Card({"PART"}).substr(0, 200);
    const Case cases[] = {
        {"a partial card that counts, no counter",
         [&](const TempDir& d) { d.Write("zapis.dat", part); },
         "zapis.dat: 0 cards and a partial last card of 200 bytes, shown as card 1 with its "
         "missing bytes as code 0\n"
         "data.idx: missing beside a partial card; ADD cannot store\n"
         "setdata.dat: missing, so no titles yet\n"
         "2 things need attention\n"},
        {"the counter counting the partial card",
         [&](const TempDir& d) {
             // 2 * 283 + 200 = 766 bytes: two whole cards and 200 left over, reported as card 3.
             d.Write("zapis.dat", Cards(2) + part);
             // Equals the cards with the partial one counted, yet is still ahead of the 2 whole
             // ones.
             d.Write("data.idx", " 3 \r\n");
         },
         "zapis.dat: 2 cards and a partial last card of 200 bytes, shown as card 3 with its "
         "missing bytes as code 0\n"
         "data.idx: 3, ahead of the 2 cards (ADD refuses to store)\n"
         "setdata.dat: missing, so no titles yet\n"
         "2 things need attention\n"},
        {"SORT's work file the only copy", [](const TempDir& d) { d.Write("temp.dat", Cards(2)); },
         "zapis.dat: missing, so no cards yet\n"
         "data.idx: missing, counted as 0 while there are no cards\n"
         "setdata.dat: missing, so no titles yet\n"
         "temp.dat: a work file of 566 bytes left by an interrupted SORT; it holds the only "
         "copy of the cards, which SORT brings back (ADD and import refuse until then)\n"
         "1 thing needs attention\n"},
        {"a record file that cannot be read, no counter",
         [](const TempDir& d) { ASSERT_EQ(mkdir(d.File("zapis.dat").c_str(), 0700), 0); },
         "zapis.dat: not a regular file\n"
         "data.idx: missing\n"
         "setdata.dat: missing, so no titles yet\n"
         "1 thing needs attention\n"},
    };
    for (const Case& c : cases) {
        // A new directory for each row, so that no row sees another's files.
        TempDir d;
        c.make(d);
        const test::Caught report =
            test::Catch([&](Output& out) { return CheckCards(d.fd(), PosixFileSystem(), out); });
        EXPECT_EQ(report.out, c.report) << c.what;
        // Every row has at least one thing needing attention, hence 1 throughout.
        EXPECT_EQ(report.status, 1) << c.what;
    }
}

}  // namespace
}  // namespace tabulon::cli
