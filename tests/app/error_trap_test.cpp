// The ProblemBox for errors raised inside operations, and QUIT.

#include "app/error_trap.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include "app/main_loop.hpp"
#include "base/run_error.hpp"
#include "support/scenario.hpp"

namespace tabulon::test {
namespace {

// Codes 61, 55 and 0 share the general message, so the table covers both the codes with a text of
// their own and the fallback.
TEST(ErrorTrap, MessagesByCode) {
    struct Case {
        int code;
        const char* message;
    };
    const Case cases[] = {
        {53, "               FILE NOT FOUND                 "},
        {7, "               OUT OF MEMORY                  "},
        {5, "            ILLEGAL FUNCTION CALL             "},
        {9, "               OUT OF RANGE                   "},
        {25, "               DEVICE FAULT                   "},
        {27, "               OUT OF PAPER                   "},
        {57, "               DEVICE ERROR                   "},
        {61, "             ERROR HAS OCCURED                "},
        {55, "             ERROR HAS OCCURED                "},
        {0, "             ERROR HAS OCCURED                "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageForCode(c.code), c.message) << c.code;
        // The padding is part of the message: the box row is 4 cells of frame and margin, 46 of
        // message and 2 more, 52 in all.
        EXPECT_EQ(MessageForCode(c.code).size(), 46u);
    }
}

TEST(ErrorTrap, ProblemBoxOverTheInterruptedScreen) {
    Scenario s;
    // Background 3 marks the interrupted screen, so the checks at the end can tell its cells from
    // those of the box.
    s.console.SetColours(1, 3);
    s.console.ClearTextArea();
    s.Type("");
    // The call has to leave by ScriptEnded, and the last frame is then the one with the box on it.
    EXPECT_THROW(ProblemBox(s.console, MessageForCode(53)), ScriptEnded);
    const Screen& sc = s.backend.frames().back();
    EXPECT_EQ(s.sounds(), "A");
    // Each frame row must come to 52 cells as well: 1 + 15 + 21 + 14 + 1 here and 1 + 12 + 27 + 11
    // + 1 at the bottom.
    EXPECT_EQ(Plain(sc.Text(18, 15, 52)),
              "+" + std::string(15, '=') + " We've got a problem " + std::string(14, '=') + "+");
    EXPECT_EQ(Plain(sc.Text(19, 15, 52)), "|   " + std::string(MessageForCode(53)) + " |");
    EXPECT_EQ(
        Plain(sc.Text(20, 15, 52)),
        "+" + std::string(12, '=') + " Press any key to re-start " + std::string(11, '=') + "+");
    EXPECT_EQ(sc.at(18, 15).fg(), 4);
    EXPECT_EQ(sc.at(18, 15).bg(), 7);
    EXPECT_EQ(sc.at(19, 16).bg(), 7);  // the grey margin inside the frame
    EXPECT_EQ(sc.at(19, 19).fg(), 10);
    EXPECT_EQ(sc.at(19, 19).bg(), 6);  // the message's blanks are a brown band
    // The band starts at column 15 + 4 = 19 and its last cell is 19 + 46 - 1 = 64; column 65 is
    // margin again.
    EXPECT_EQ(sc.at(19, 64).bg(), 6);
    EXPECT_EQ(sc.at(19, 65).bg(), 7);
    // The rest of the interrupted screen stays.
    EXPECT_EQ(sc.at(17, 15).bg(), 3);
    // Rows 17 and 21 and column 14 touch the box from outside, so a box drawn one cell too large
    // fails here.
    EXPECT_EQ(sc.at(21, 40).bg(), 3);
    EXPECT_EQ(sc.at(19, 14).bg(), 3);
}

TEST(ErrorTrap, ErrorInsideAnOperationShowsTheBoxThenTheMenu) {
    // SETUP finds a directory where the title file should be.
    Scenario s;
    ASSERT_EQ(mkdirat(s.dir.fd(), "setdata.dat", 0700), 0);
    // The menu starts on row 10, and five steps down reach row 15, SETUP.
    s.Type("<down><down><down><down><down><enter>");
    s.Run();
    // The script ends while the box waits for its key, so the box is in the last frame.
    const Screen box = s.backend.frames().back();
    EXPECT_EQ(s.sounds(), "A");
    EXPECT_EQ(box.Text(19, 19, 46), "             ERROR HAS OCCURED                ");

    // The same failure in a fresh scenario, now with one more key to get past the box.
    Scenario again;
    ASSERT_EQ(mkdirat(again.dir.fd(), "setdata.dat", 0700), 0);
    // Any key, extended ones too, leaves the box.
    again.Type("<down><down><down><down><down><enter><f5>");
    again.Run();
    const Screen& menu = again.backend.frames().back();
    EXPECT_EQ(menu.at(10, 61).bg(), 3);  // FIND RECORD highlighted
    EXPECT_EQ(menu.at(19, 19).ch, 177);  // the whole main screen repainted
}

// A file system whose every call fails with an exception that is no RunError.
struct ThrowingFileSystem : FileSystem {
    // std::length_error derives from std::logic_error. The noreturn mark lets the overrides below
    // call this without returning a value.
    [[noreturn]] static void Fail() { throw std::length_error("a failure of the program"); }
    int OpenAt(int, const char*, int, mode_t) override { Fail(); }
    ssize_t PRead(int, void*, std::size_t, off_t) override { Fail(); }
    ssize_t PWrite(int, const void*, std::size_t, off_t) override { Fail(); }
    int FDataSync(int) override { Fail(); }
    int FSync(int) override { Fail(); }
    int Close(int) override { Fail(); }
    off_t Size(int) override { Fail(); }
    int RenameAt(int, const char*, const char*) override { Fail(); }
    int UnlinkAt(int, const char*) override { Fail(); }
};

TEST(ErrorTrap, AnyOtherFailureShowsTheGeneralMessageAndTheMenuReturns) {
    ThrowingFileSystem fs;
    Scenario s(fs);
    s.Type("<down><enter>x");  // ADD RECORD, then a key for the box
    // No value means that the script ran out with the program still waiting; leaving through QUIT
    // gives a status instead.
    EXPECT_EQ(s.Run(), std::nullopt);
    const auto& frames = s.backend.frames();
    // The index below is unsigned and would wrap around with fewer than two frames.
    ASSERT_GE(frames.size(), 2u);
    // The last key closes the box and the menu is painted once more, so the box is one frame
    // before the last.
    EXPECT_EQ(frames[frames.size() - 2].Text(19, 19, 46), MessageForCode(0));
    EXPECT_EQ(frames.back().at(10, 61).bg(), 3);  // FIND RECORD highlighted again
}

TEST(Quit, CancelRepaintsTheMainScreen) {
    Scenario s;
    // Up from the first row wraps to the last, QUIT; Enter opens its question and Esc declines it.
    s.Type("<up><enter><esc>");
    EXPECT_EQ(s.Run(), std::nullopt);
    const Screen& sc = s.backend.frames().back();
    EXPECT_EQ(sc.at(10, 61).bg(), 3);
    EXPECT_EQ(sc.at(12, 8).ch, 186);
    EXPECT_EQ(sc.Text(12, 30, 40).find("OK to Exit?"), std::string::npos);
}

TEST(Quit, OkClearsTheTextAreaAndEndsWithStatusZero) {
    Scenario s;
    // The second Enter accepts the question that the first one opened.
    s.Type("<up><enter><enter>");
    EXPECT_EQ(s.Run(), 0);
    const auto& frames = s.backend.frames();
    ASSERT_GE(frames.size(), 2u);
    const Screen& box = frames[frames.size() - 2];
    // Searches all 25 rows, so the test does not depend on where the question is placed.
    bool shown = false;
    for (int row = 1; row <= 25; ++row)
        shown = shown || box.RowText(row).find("     OK to Exit?") != std::string::npos;
    EXPECT_TRUE(shown);

    const Screen& end = s.screen();
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(end.RowText(row), std::string(80, ' '));
        // Attribute 0x07 is light grey on black, so the colours must be reset along with the text.
        EXPECT_EQ(end.at(row, 40).attr, 0x07);
    }
    EXPECT_EQ(end.at(25, 1).ch, 177);  // row 25 is never cleared
}

}  // namespace
}  // namespace tabulon::test
