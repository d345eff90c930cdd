// ADD RECORD and import add cards by one rule: from the same card files
// they store the same card at the same place with the same counter, or
// both refuse and change nothing. A partial last card that counts (half a
// card or more, shown by every reader with its missing bytes as code 0) is
// kept as that card; a shorter one, which nothing shows, is written over.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "cli/byte_source.hpp"
#include "cli/command_failure.hpp"
#include "cli/import_cards.hpp"
#include "ops/operations.hpp"
#include "support/card_files.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::cli {
namespace {

using namespace test::cardfiles;
using test::RaisedCode;
using test::Scenario;

struct Start {
    const char* what;
    std::string records;
    const char* counter;   // nullptr: no counter file
    std::string sortWork;  // SORT's work file, "" for none
    // The record file after one card is added, and the counter; nullptr when
    // adding is refused.
    std::string after;
    const char* counterAfter;
};

const std::string kNew = Card({"new"});

std::string Zeros(std::size_t n) {
    return std::string(n, '\0');
}

std::vector<Start> Starts() {
    const std::string part = Card({"PART", "IAL"});
    return {
        {"a fresh directory", "", nullptr, "", kNew, " 1 \r\n"},
        {"the counter behind", Cards(3), " 1 \r\n", "", Cards(3) + kNew, " 4 \r\n"},
        {"a partial card of 3 bytes", Cards(2) + "abc", " 2 \r\n", "", Cards(2) + kNew, " 3 \r\n"},
        {"a partial card of 141 bytes", Cards(2) + part.substr(0, 141), " 2 \r\n", "",
         Cards(2) + kNew, " 3 \r\n"},
        {"a partial card of 142 bytes", Cards(2) + part.substr(0, 142), " 2 \r\n", "",
         Cards(2) + part.substr(0, 142) + Zeros(141) + kNew, " 4 \r\n"},
        {"a partial card of 282 bytes, alone", part.substr(0, 282), " 0 \r\n", "",
         part.substr(0, 282) + Zeros(1) + kNew, " 2 \r\n"},
        {"a partial card without a counter", part.substr(0, 200), nullptr, "", "", nullptr},
        {"the counter ahead of the whole cards", Cards(2) + part.substr(0, 200), " 3 \r\n", "", "",
         nullptr},
        {"SORT's work file the only copy", "", nullptr, Cards(2), "", nullptr},
        {"SORT's work file the only copy, beside a short partial card", "x", " 0 \r\n", Cards(2),
         "", nullptr},
        {"SORT's work file stale", Cards(1), " 1 \r\n", Cards(2), Cards(1) + kNew, " 2 \r\n"},
    };
}

void Prepare(const test::TempDir& d, const Start& start) {
    if (!start.records.empty()) d.Write("zapis.dat", start.records);
    if (start.counter) d.Write("data.idx", start.counter);
    if (!start.sortWork.empty()) d.Write("temp.dat", start.sortWork);
}

struct Files {
    std::string records, counter, sortWork;
    bool operator==(const Files&) const = default;
};

void PrintTo(const Files& f, std::ostream* os) {
    *os << f.records.size() << " bytes of cards, counter \"" << f.counter << "\", "
        << f.sortWork.size() << " bytes of SORT's work file";
}

Files After(const test::TempDir& d) {
    return {d.Read("zapis.dat"), d.Read("data.idx"), d.Read("temp.dat")};
}

TEST(AppendRule, AddRecordAndImportAddAlike) {
    for (const Start& start : Starts()) {
        SCOPED_TRACE(start.what);
        Scenario add;
        Prepare(add.dir, start);
        add.Type("new<c-f10>n");
        const int code = RaisedCode([&] { add.RunOperation(AddRecord); });

        Scenario import;
        Prepare(import.dir, start);
        std::string refusal;
        try {
            TransferOptions o;
            o.header = false;
            StringSource input("new\r\n");
            ImportCards(import.dir.fd(), PosixFileSystem(), input, o);
        } catch (const RunError& f) {
            refusal = f.what();
        }

        if (!start.counterAfter) {
            EXPECT_NE(code, 0);
            EXPECT_NE(refusal, "");
            const Files before{start.records, start.counter ? start.counter : "", start.sortWork};
            EXPECT_EQ(After(add.dir), before);
            EXPECT_EQ(After(import.dir), before);
            continue;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(add.dir.Read("zapis.dat"), start.after);
        EXPECT_EQ(add.dir.Read("data.idx"), start.counterAfter);
        EXPECT_EQ(After(import.dir), After(add.dir));
    }
}

}  // namespace
}  // namespace tabulon::cli
