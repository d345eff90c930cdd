#include "console/printer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/run_error.hpp"
#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

// Codes that show the general message rather than one of their own.
bool IsGeneral(int c) {
    for (int own : {5, 7, 9, 25, 27, 53, 57})
        if (c == own) return false;
    return true;
}

// The code of the RunError that `f` raises, or 0 when it raises none.
template <class F>
int CodeOf(F f) {
    try {
        f();
    } catch (const RunError& e) {
        return e.code();
    }
    return 0;
}

struct PrinterTest : ::testing::Test {
    test::TempDir dir;
    std::string out = dir.File("printer.out");
};

TEST_F(PrinterTest, LinesEndWithCrLfAndNumbersAreSigned) {
    {
        PrinterChannel p(out);
        p.WriteText("First line", true);
        p.WriteText("Second");
        p.WriteText(" line", true);
        p.WriteNumber(7);
        p.WriteNumber(-12);
        p.WriteNumber(0, true);
        EXPECT_EQ(p.column(), 1);
    }
    EXPECT_EQ(dir.Read("printer.out"), "First line\r\nSecond line\r\n 7 -12  0 \r\n");
}

TEST_F(PrinterTest, TabToKeepsItsOwnColumn) {
    {
        PrinterChannel p(out);
        p.WriteText(std::string(30, 'x'));
        EXPECT_EQ(p.column(), 31);
        p.TabTo(22);  // past the column: a line end, then 21 blanks
        EXPECT_EQ(p.column(), 22);
        p.TabTo(22);  // already there: nothing
        p.WriteText("A");
        p.TabTo(26);
        p.WriteText("B", true);
    }
    EXPECT_EQ(dir.Read("printer.out"),
              std::string(30, 'x') + "\r\n" + std::string(21, ' ') + "A" + "   B\r\n");
}

TEST_F(PrinterTest, TabToOutsideTheRowIsAnIllegalCall) {
    PrinterChannel p(out);
    EXPECT_EQ(CodeOf([&] { p.TabTo(0); }), code::kIllegalFunctionCall);
    EXPECT_EQ(CodeOf([&] { p.TabTo(81); }), code::kIllegalFunctionCall);
}

TEST_F(PrinterTest, FileOpensAtTheFirstOutputAndCollectsEveryPrint) {
    dir.Write("printer.out", "old\r\n");
    {
        PrinterChannel p(out);
        p.WriteText("");
        EXPECT_EQ(dir.Read("printer.out"), "old\r\n");
        p.WriteText("one", true);
        p.EndJob();  // a file stays open
        p.WriteText("two", true);
    }
    PrinterChannel again(out);
    again.WriteText("three", true);
    EXPECT_EQ(dir.Read("printer.out"), "old\r\none\r\ntwo\r\nthree\r\n");

    PrinterChannel unused(dir.File("never.out"));
    EXPECT_FALSE(dir.Exists("never.out"));
}

TEST_F(PrinterTest, DefaultChannelReadsTheSettingAtTheFirstOutput) {
    const char* saved = std::getenv("TABULON_PRINTER");
    std::string keep = saved ? saved : "";
    PrinterChannel p;
    setenv("TABULON_PRINTER", out.c_str(), 1);
    p.WriteText("hello", true);
    if (saved) {
        setenv("TABULON_PRINTER", keep.c_str(), 1);
    } else {
        unsetenv("TABULON_PRINTER");
    }
    EXPECT_EQ(dir.Read("printer.out"), "hello\r\n");
}

TEST_F(PrinterTest, CommandGetsTheBytesAndIsWaitedForAtTheEndOfAJob) {
    std::string sink = dir.File("spool");
    PrinterChannel p("|cat >> '" + sink + "'");
    p.WriteText("page 1", true);
    p.EndJob();
    EXPECT_EQ(dir.Read("spool"), "page 1\r\n");
    p.WriteText("page 2", true);  // starts the command again
    p.EndJob();
    EXPECT_EQ(dir.Read("spool"), "page 1\r\npage 2\r\n");
    p.EndJob();  // no job running: nothing to do

    {
        PrinterChannel q("|cat >> '" + sink + "'");
        q.WriteText("page 3", true);
    }  // the channel's end waits for the command too
    EXPECT_EQ(dir.Read("spool"), "page 1\r\npage 2\r\npage 3\r\n");
}

TEST_F(PrinterTest, CommandThatFailsIsReportedAtTheEndOfTheJob) {
    PrinterChannel p("|cat > /dev/null; exit 3");
    p.WriteText("x", true);
    int c = CodeOf([&] { p.EndJob(); });
    EXPECT_NE(c, 0);
    EXPECT_TRUE(IsGeneral(c)) << c;
}

TEST_F(PrinterTest, Failures) {
    const std::string big(1 << 20, 'x');
    struct Case {
        std::string target;
        int code;  // 0: any code with the general message
    };
    const Case cases[] = {
        {"/dev/full", code::kOutOfPaper},
        {"|true", 0},  // the command has gone: EPIPE
        {"|exit 3", 0},
        {dir.File("no/such/dir/out"), 0},  // cannot be opened
        {"/dev/tabulon-no-such-printer", 0},
    };
    for (const auto& c : cases) {
        PrinterChannel p(c.target);
        int raised = CodeOf([&] { p.WriteText(big, true); });
        if (c.code != 0) {
            EXPECT_EQ(raised, c.code) << c.target;
        } else {
            EXPECT_NE(raised, 0) << c.target;
            EXPECT_TRUE(IsGeneral(raised)) << c.target << ": " << raised;
        }
    }
    // A device path is never created.
    EXPECT_NE(access("/dev/tabulon-no-such-printer", F_OK), 0);
}

TEST_F(PrinterTest, CommandThatTakesNoBytesTimesOutAndIsStopped) {
    PrinterChannel p("|sleep 30");
    p.SetTimeLimit(200);
    int c = CodeOf([&] { p.WriteText(std::string(1 << 20, 'x')); });
    EXPECT_NE(c, 0);
    EXPECT_TRUE(IsGeneral(c)) << c;
    // The hung command was ended, so the next job can start afresh.
    p.SetTimeLimit(10000);
    EXPECT_EQ(CodeOf([&] { p.EndJob(); }), 0);
}

}  // namespace
}  // namespace tabulon
