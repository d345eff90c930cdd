// check, export and print's card reading, every file system call failing in
// turn: each time the card files are untouched and the command either does
// its whole work or ends with status 1 and says which card file failed,
// after no more than the start of its work; it never crashes or blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "cli/arguments.hpp"
#include "cli/caught_output.hpp"
#include "cli/check_cards.hpp"
#include "cli/export_cards.hpp"
#include "cli/output.hpp"
#include "cli/print_every_card.hpp"
#include "printing/printer.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::cli {
namespace {

using test::Catch;
using test::Caught;
using test::FaultyFileSystem;
using test::FsCall;
using test::TempDir;

std::string Cards(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) {
        CardRecord card;
        for (int k = 1; k <= kFieldCount; ++k) card.SetField(k, "card " + std::to_string(i));
        out.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    }
    return out;
}

struct CardFiles {
    std::string records, counter, titles;
    bool operator==(const CardFiles&) const = default;
};

CardFiles Read(const TempDir& d) {
    return {d.Read("zapis.dat"), d.Read("data.idx"), d.Read("setdata.dat")};
}

struct Command {
    const char* name;
    // Runs it on the card directory; `paper` is where print prints.
    std::function<int(const TempDir& cards, FileSystem& fs, Output& out, const std::string& paper)>
        run;
};

const Command kCommands[] = {
    {"check", [](const TempDir& d, FileSystem& fs, Output& out,
                 const std::string&) { return CheckCards(d.fd(), fs, out); }},
    {"export", [](const TempDir& d, FileSystem& fs, Output& out,
                  const std::string&) { return ExportCards(d.fd(), fs, TransferOptions{}, out); }},
    {"print",
     [](const TempDir& d, FileSystem& fs, Output&, const std::string& paper) {
         PrinterChannel printer(paper);
         return PrintEveryCard(d.fd(), fs, printer);
     }},
};

TEST(ReadingFaults, EachCallFailingInTurnIsSaidAndChangesNothing) {
    // More cards than one read of export, PRINT and FIND takes.
    const CardFiles start{Cards(1500), " 1500 \r\n", std::string(kTitlesSize, 'T')};
    for (const Command& command : kCommands) {
        for (const int error : {EIO, ENOSPC}) {
            TempDir d, printed;
            d.Write("zapis.dat", start.records);
            d.Write("data.idx", start.counter);
            d.Write("setdata.dat", start.titles);
            FaultyFileSystem counting;
            const Caught clean = Catch(
                [&](Output& out) { return command.run(d, counting, out, printed.File("clean")); });
            ASSERT_EQ(clean.status, 0) << command.name << ": " << clean.err;
            const std::string cleanPaper = printed.Read("clean");
            const int calls = counting.calls(FsCall::Any);
            ASSERT_GT(calls, 5) << command.name;

            for (int n = 1; n <= calls; ++n) {
                FaultyFileSystem fs;
                fs.FailNth(FsCall::Any, n, error);
                const std::string paper = printed.File("paper " + std::to_string(n));
                const Caught ran =
                    Catch([&](Output& out) { return command.run(d, fs, out, paper); });
                SCOPED_TRACE(std::string(command.name) + ", call " + std::to_string(n) + " fails");
                ASSERT_EQ(fs.faultsFired(), 1);
                EXPECT_EQ(Read(d), start);
                EXPECT_FALSE(d.Exists("temp.dat"));
                if (ran.status == 0) {
                    // A fault that loses nothing: a failed close of a file only read.
                    EXPECT_EQ(ran.out, clean.out);
                    EXPECT_EQ(ran.err, "");
                    EXPECT_EQ(printed.Read("paper " + std::to_string(n)), cleanPaper);
                    continue;
                }
                EXPECT_EQ(ran.status, 1);
                if (std::string(command.name) == "check") {
                    // The report is whole, and names the file that failed.
                    EXPECT_EQ(ran.err, "");
                    EXPECT_TRUE(ran.out.ends_with("1 thing needs attention\n")) << ran.out;
                    EXPECT_TRUE(ran.out.find(": " + std::string(std::strerror(error))) !=
                                    std::string::npos ||
                                ran.out.find("data.idx: cannot be read") != std::string::npos)
                        << ran.out;
                } else {
                    // What went out before the failure is the start of the
                    // whole work; then one line says why it stopped.
                    EXPECT_TRUE(clean.out.starts_with(ran.out));
                    EXPECT_TRUE(cleanPaper.starts_with(printed.Read("paper " + std::to_string(n))));
                    EXPECT_TRUE(ran.err.starts_with("tabulon: ")) << ran.err;
                    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
                    const bool named = ran.err.find("zapis.dat: ") != std::string::npos ||
                                       ran.err.find("setdata.dat: ") != std::string::npos ||
                                       ran.err == "tabulon: the card files cannot be read\n" ||
                                       ran.err == "tabulon: the card files: the disk is full\n";
                    EXPECT_TRUE(named) << ran.err;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tabulon::cli
