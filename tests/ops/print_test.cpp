// PRINT: the bytes each card becomes on the printer, the question, stopping
// by a key, and printer failures shown by the error trap.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/error_trap.hpp"
#include "base/exit_request.hpp"
#include "base/program_exit.hpp"
#include "console/boxes.hpp"
#include "ops/operations.hpp"
#include "printing/print_cards.hpp"
#include "support/card_files.hpp"
#include "support/raised_code.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kOk = "<enter>";  // OK has the focus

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

    // While printing: both boxes; after the key at once a cleared screen.
    const auto& frames = s.backend.frames();
    ASSERT_GE(frames.size(), 2u);
    const Screen& printing = frames[frames.size() - 2];
    EXPECT_EQ(Plain(printing.Text(5, 15, 10)), "+--------+");
    EXPECT_EQ(Plain(printing.Text(6, 15, 10)), "!PRINTING!");
    EXPECT_EQ(Plain(printing.Text(7, 15, 10)), "+--------+");
    EXPECT_EQ(Plain(printing.Text(10, 12, 44)), "+" + std::string(42, '-') + "+");
    EXPECT_EQ(Plain(printing.Text(11, 12, 44)), "!PRESS ANY KEY IF YOU WANT TO STOP AND WAIT!");
    EXPECT_EQ(Plain(printing.Text(12, 12, 44)), "+" + std::string(42, '-') + "+");
    EXPECT_EQ(printing.at(11, 13).fg(), 1);
    EXPECT_EQ(printing.at(11, 13).bg(), 2);
    EXPECT_EQ(printing.at(1, 1).bg(), 0);

    for (int row : {6, 11}) EXPECT_EQ(frames.back().RowText(row), Blanks(80)) << row;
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

// A print file that is one of the card files, by any name, is refused and
// nothing is written; one missing is not left behind either.
TEST(PrintCards, NeverPrintsOntoACardFile) {
    TempDir dir;
    TempDir elsewhere;
    const std::string cards = Cards(2);
    const std::string titles = NumberedTitles();
    dir.Write("zapis.dat", cards);
    dir.Write("setdata.dat", titles);
    dir.Write("data.idx", " 2 \r\n");
    std::filesystem::create_symlink(dir.File("setdata.dat"), elsewhere.File("link"));
    std::filesystem::create_hard_link(dir.File("data.idx"), elsewhere.File("hard"));
    struct Case {
        std::string target;
        const char* leftOut;  // a card file that does not exist for this case
    };
    const Case cases[] = {
        {dir.File("zapis.dat"), nullptr},   {dir.path() + "/./setdata.dat", nullptr},
        {elsewhere.File("link"), nullptr},  {elsewhere.File("hard"), nullptr},
        {dir.File("temp.dat"), "temp.dat"}, {dir.File("data.idx"), "data.idx"},
    };
    for (const auto& c : cases) {
        std::string counter = dir.Read("data.idx");
        if (c.leftOut) dir.Remove(c.leftOut);
        {
            CardStore store(dir.fd());
            PrinterChannel printer(c.target);
            const auto e = Raised([&] { PrintCards(store, printer, [] { return false; }); });
            ASSERT_TRUE(e) << c.target;
            EXPECT_EQ(e->code(), code::kDeviceUnavailable) << c.target;
            EXPECT_NE(e->cause().find("card files"), std::string::npos) << e->what();
        }
        EXPECT_EQ(dir.Read("zapis.dat"), cards) << c.target;
        EXPECT_EQ(dir.Read("setdata.dat"), titles) << c.target;
        if (c.leftOut) {
            EXPECT_FALSE(dir.Exists(c.leftOut)) << c.target;
            dir.Write("data.idx", counter);
        } else {
            EXPECT_EQ(dir.Read("data.idx"), counter) << c.target;
        }
    }
}

// A printer that keeps the cards waiting (a command not reading yet) still
// lets a stop through: what the one-page pipe took is all that is printed,
// the card it took only the start of finished, and no other.
TEST(PrintCards, StopWhileThePrinterKeepsACardWaiting) {
    TempDir dir;
    TempDir out;
    const std::string file = Cards(40);
    dir.Write("zapis.dat", file);
    dir.Write("setdata.dat", NumberedTitles());
    const std::size_t blockSize = Blocks(file, 1, NumberedTitles()).size();
    const long page = sysconf(_SC_PAGESIZE);
    const int begun =
        static_cast<int>((page + static_cast<long>(blockSize) - 1) / static_cast<long>(blockSize));

    CardStore store(dir.fd());
    PrinterChannel printer("|sleep 1; cat > '" + out.File("job") + "'");
    const auto start = std::chrono::steady_clock::now();
    const int printed = PrintCards(store, printer, [&] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
    });
    EXPECT_EQ(printed, begun);
    EXPECT_EQ(out.Read("job"), Blocks(file, begun, NumberedTitles()));
}

// A request to end the program while cards are still to go, whether a
// signal noted between two cards or the key wait ending the program, cuts
// the job there: a print file gets no more cards, and a print command is
// stopped before its input closes, so that it never takes the cut job for a
// whole one.
TEST(PrintCards, AnExitRequestCutsTheJob) {
    for (const bool thrown : {false, true}) {
        SCOPED_TRACE(thrown ? "ended by the key wait" : "noted between cards");
        TempDir dir;
        const std::string file = Cards(5);
        dir.Write("zapis.dat", file);
        dir.Write("setdata.dat", NumberedTitles());
        const std::string job = dir.File("job");
        // "ready" once SIGTERM is heeded, "stopped" once it has come, "whole"
        // once the input has ended.
        const std::string command = "|trap 'echo stopped >> \"" + job +
                                    "\"; exit 1' TERM; touch \"" + dir.File("ready") +
                                    "\"; cat > \"" + job + "\"; echo whole >> \"" + job + "\"";
        for (const std::string& target : {dir.File("paper"), command}) {
            ClearExitRequest();
            std::optional<int> status;
            {
                CardStore store(dir.fd());
                PrinterChannel printer(target);
                int asked = 0;
                try {
                    PrintCards(store, printer, [&] {
                        if (++asked == 2) {  // as a signal would, at the second card
                            for (int i = 0; i < 1000 && target == command && !dir.Exists("ready");
                                 ++i)
                                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            NoteExitSignal(SIGTERM);
                            if (thrown) ThrowIfExitRequested();
                        }
                        return false;
                    });
                } catch (const ProgramExit& e) {
                    status = e.status;
                }
            }
            ClearExitRequest();
            EXPECT_EQ(status, 128 + SIGTERM) << target;
        }
        EXPECT_TRUE(Blocks(file, 2, NumberedTitles()).starts_with(dir.Read("paper")))
            << dir.Read("paper").size();
        const std::string got = dir.Read("job");
        EXPECT_TRUE(got.ends_with("stopped\n")) << got;
        EXPECT_EQ(got.find("whole"), std::string::npos) << got;
    }
}

// With no setting and no parallel printer, PRINT goes to the spooler's lp
// (here a stand-in on PATH that keeps what it gets), in UTF-8.
TEST(PrintCards, UnsetGoesToLpInUtf8) {
    if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "this machine has /dev/lp0";
    TempDir dir;
    TempDir bin;
    bin.Write("lp", "#!/bin/sh\ncat > '" + dir.File("job") + "'\n");
    chmod(bin.File("lp").c_str(), 0755);
    const std::string card = Card({"M\x81ller", "\x01"});
    dir.Write("zapis.dat", card);
    dir.Write("setdata.dat", Titles({"Stra\xe1"
                                     "e"}));

    const char* saved = std::getenv("TABULON_PRINTER");
    const std::string savedPrinter = saved ? saved : "";
    const std::string savedPath = std::getenv("PATH");
    unsetenv("TABULON_PRINTER");
    setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
    {
        CardStore store(dir.fd());
        PrinterChannel printer;
        EXPECT_EQ(PrintCards(store, printer, [] { return false; }), 1);
    }
    setenv("PATH", savedPath.c_str(), 1);
    if (saved) setenv("TABULON_PRINTER", savedPrinter.c_str(), 1);

    // The block's bytes by the screen's glyphs; the line ends stay.
    std::string expected;
    const std::string block = Block(1, card,
                                    Titles({"Stra\xe1"
                                            "e"}));
    for (std::size_t i = 0; i < block.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(block[i]);
        if (code == '\r' || code == '\n') {
            expected += block[i];
        } else if (code == 0x81) {
            expected += "\u00fc";
        } else if (code == 0xe1) {
            expected += "\u00df";
        } else if (code == 0x01) {
            expected += "\u263a";
        } else {
            expected += code == 0 ? ' ' : block[i];
        }
    }
    EXPECT_EQ(dir.Read("job"), expected);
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
        std::string_view message;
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
