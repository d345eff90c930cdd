// PRINT: the bytes each card becomes on the printer, the question, stopping
// by a key, and printer failures shown by the error trap.

#include "ops/print.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "card_files.hpp"
#include "console/boxes.hpp"
#include "ops/operations.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kOk = "<enter>";  // OK has the focus
constexpr const char* kGeneralMessage = "             ERROR HAS OCCURED                ";

// The printed block of card n: a blank line, then title and value lines with
// the titles at column 6 and the values at column 22. A number that reaches
// column 6 stands on a line of its own.
std::string Block(int n, const std::string& record, const std::string& titles) {
    std::string out = "\r\n";
    const std::string number = " " + std::to_string(n) + " ";
    out += number.size() <= 5 ? number + std::string(5 - number.size(), ' ')
                              : number + "\r\n" + std::string(5, ' ');
    for (int k = 1; k <= kFieldCount; ++k) {
        if (k > 1) out += std::string(5, ' ');
        out += titles.substr(static_cast<std::size_t>((k - 1) * kTitleWidth), kTitleWidth) + "  " +
               FieldOf(record, 1, k) + "\r\n";
    }
    return out;
}

std::string Blocks(const std::string& file, int count, const std::string& titles) {
    std::string out;
    for (int n = 1; n <= count; ++n) {
        std::string record =
            file.substr(std::min(file.size(), std::size_t(n - 1) * kRecordSize), kRecordSize);
        record.resize(kRecordSize, '\0');
        out += Block(n, record, titles);
    }
    return out;
}

TEST(PrintRecords, OneCardByteForByte) {
    Scenario s;
    s.dir.Write("zapis.dat",
                Card({"Smith", "Anna", "", "", "", "", "", "", "", "", "", "", "a note"}));
    s.dir.Write("setdata.dat", Titles({"Surname", "Name"}));
    s.Type(kOk);
    EXPECT_TRUE(s.RunOperation(PrintRecords));

    std::string expected = "\r\n";
    expected += " 1   Surname         Smith                    \r\n";
    expected += "     Name            Anna                     \r\n";
    for (int k = 3; k <= 12; ++k)
        expected += "     " + Blanks(14) + "  " + Blanks(kFieldWidths[k - 1]) + "\r\n";
    expected += "     " + Blanks(14) + "  " + Padded("a note", 50) + "\r\n";
    EXPECT_EQ(s.dir.Read("printer.out"), expected);
}

TEST(PrintRecords, TitlesNeverSetAreSentAsCodeZero) {
    Scenario s;
    const std::string card = Card({"Smith"});
    s.dir.Write("zapis.dat", card);
    s.Type(kOk);
    EXPECT_TRUE(s.RunOperation(PrintRecords));
    EXPECT_EQ(s.dir.Read("printer.out"), Block(1, card, std::string(kTitlesSize, '\0')));
    EXPECT_EQ(s.dir.Read("setdata.dat"), "");  // created empty, nothing written
}

TEST(PrintRecords, NumbersFrom1000StandOnALineOfTheirOwn) {
    Scenario s;
    const std::string file = Cards(1000);
    s.dir.Write("zapis.dat", file);
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type(kOk);
    EXPECT_TRUE(s.RunOperation(PrintRecords));
    const std::string out = s.dir.Read("printer.out");
    EXPECT_EQ(out, Blocks(file, 1000, NumberedTitles()));
    EXPECT_NE(out.find("\r\n 99  TITLE 1         FIRST 99 "), std::string::npos);
    EXPECT_NE(out.find("\r\n 100 TITLE 1         FIRST 100 "), std::string::npos);
    EXPECT_NE(out.find("\r\n 1000 \r\n     TITLE 1         FIRST 1000 "), std::string::npos);
}

TEST(PrintRecords, PartialLastRecordPrintedFrom142Bytes) {
    for (int tail : {141, 142}) {
        Scenario s;
        const std::string file = Cards(1) + Card({"PART"}).substr(0, tail);
        s.dir.Write("zapis.dat", file);
        s.dir.Write("setdata.dat", NumberedTitles());
        s.Type(kOk);
        EXPECT_TRUE(s.RunOperation(PrintRecords));
        EXPECT_EQ(s.dir.Read("printer.out"), Blocks(file, tail == 142 ? 2 : 1, NumberedTitles()))
            << tail;
    }
}

TEST(PrintRecords, AKeyStopsAfterTheCardJustPrinted) {
    Scenario s;
    const std::string file = Cards(5);
    s.dir.Write("zapis.dat", file);
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type(kOk).Type("<idle>x");  // no key after card 1, x after card 2
    EXPECT_TRUE(s.RunOperation(PrintRecords));
    EXPECT_EQ(s.dir.Read("printer.out"), Blocks(file, 2, NumberedTitles()));
    EXPECT_EQ(s.backend.keysLeft(), 0u);

    // While printing: both boxes; afterwards a cleared screen.
    const Screen& printing = s.backend.frames().back();
    EXPECT_EQ(Plain(printing.Text(5, 15, 10)), "+--------+");
    EXPECT_EQ(Plain(printing.Text(6, 15, 10)), "!PRINTING!");
    EXPECT_EQ(Plain(printing.Text(7, 15, 10)), "+--------+");
    EXPECT_EQ(Plain(printing.Text(10, 12, 44)), "+" + std::string(42, '-') + "+");
    EXPECT_EQ(Plain(printing.Text(11, 12, 44)), "!PRESS ANY KEY IF YOU WANT TO STOP AND WAIT!");
    EXPECT_EQ(Plain(printing.Text(12, 12, 44)), "+" + std::string(42, '-') + "+");
    EXPECT_EQ(printing.at(11, 13).fg(), 1);
    EXPECT_EQ(printing.at(11, 13).bg(), 2);
    EXPECT_EQ(printing.at(1, 1).bg(), 0);

    for (int row : {6, 11}) EXPECT_EQ(s.screen().RowText(row), Blanks(80)) << row;
    EXPECT_EQ(s.screen().at(11, 13).bg(), 0);
    EXPECT_FALSE(s.store.IsOpen(Slot::Records));
}

TEST(PrintRecords, APrintCommandIsEndedAfterAStop) {
    TempDir out;
    // "end" is written only once the command's input has been closed.
    Scenario s("|cat > " + out.File("job") + "; echo end >> " + out.File("job"));
    const std::string file = Cards(3);
    s.dir.Write("zapis.dat", file);
    s.dir.Write("setdata.dat", NumberedTitles());
    s.Type(kOk).Type("<idle>x");
    EXPECT_TRUE(s.RunOperation(PrintRecords));
    EXPECT_EQ(out.Read("job"), Blocks(file, 2, NumberedTitles()) + "end\n");
}

TEST(PrintCards, PrintsWithoutAScreenAndAsksAfterEachCard) {
    TempDir dir;
    const int dirfd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirfd, 0);
    const std::string file = Cards(4);
    dir.Write("zapis.dat", file);
    dir.Write("setdata.dat", NumberedTitles());
    {
        CardStore store(dirfd);
        PrinterChannel printer(dir.File("all.out"));
        int asked = 0;
        EXPECT_EQ(PrintCards(store, printer, [&] { return ++asked > 4; }), 4);
        EXPECT_EQ(asked, 4);
        EXPECT_EQ(dir.Read("all.out"), Blocks(file, 4, NumberedTitles()));

        PrinterChannel stops(dir.File("two.out"));
        asked = 0;
        EXPECT_EQ(PrintCards(store, stops, [&] { return ++asked == 2; }), 2);
        EXPECT_EQ(dir.Read("two.out"), Blocks(file, 2, NumberedTitles()));
        EXPECT_FALSE(store.IsOpen(Slot::Records));

        PrinterChannel failing("/dev/full");
        EXPECT_EQ(RaisedCode([&] { PrintCards(store, failing, [] { return false; }); }),
                  code::kOutOfPaper);
    }
    close(dirfd);
}

TEST(PrintRecords, CancelPrintsNothing) {
    Scenario s;
    s.dir.Write("zapis.dat", Cards(3));
    s.Type("<esc>");
    EXPECT_TRUE(s.RunOperation(PrintRecords));
    EXPECT_FALSE(s.dir.Exists("printer.out"));
    EXPECT_EQ(s.screen().foreground(), 7);
    EXPECT_EQ(s.screen().background(), 0);
}

TEST(PrintRecords, NoRecordsShowsOnlyThePrintingBox) {
    Scenario s;
    s.Type(kOk);
    EXPECT_TRUE(s.RunOperation(PrintRecords));
    EXPECT_EQ(s.dir.Read("printer.out"), "");
    EXPECT_EQ(Plain(s.screen().Text(6, 15, 10)), "!PRINTING!");
    EXPECT_EQ(s.screen().RowText(11), Blanks(80));  // no stop box
    EXPECT_EQ(s.screen().foreground(), 1);
    EXPECT_EQ(s.screen().background(), 2);
}

TEST(PrintRecords, PrinterFailuresReachTheErrorTrap) {
    struct Case {
        const char* target;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/full", "               OUT OF PAPER                   "},
        {"|exit 3", kGeneralMessage},
        {"/nonexistent-tabulon-dir/printer.out", kGeneralMessage},
    };
    for (const auto& c : cases) {
        Scenario s(c.target);
        s.dir.Write("zapis.dat", Cards(2));
        s.Type("<down><down><down><down><enter>").Type(kOk);
        EXPECT_EQ(s.Run(), std::nullopt);  // waiting at the ProblemBox
        const Screen& sc = s.backend.frames().back();
        EXPECT_EQ(sc.Text(19, 19, 46), c.message) << c.target;
        EXPECT_EQ(s.sounds(), "A") << c.target;
    }
}

}  // namespace
}  // namespace tabulon::test
