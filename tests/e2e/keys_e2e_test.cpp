// Keys as a real terminal delivers them: Ctrl+C is a key like the other
// Ctrl+letters, and a lone Esc stops PRINT as promptly as any other key.

#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/card_files.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

TEST(KeysE2E, CtrlCIsAKeyNotTheEndOfTheProgram) {
    TempDir dir;
    PtyTerminal t({.dir = dir.path()});
    ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
    t.Send("\x03\x1c");                             // Ctrl+C and Ctrl+\ at the menu change nothing
    ASSERT_TRUE(ChooseMenuItem(t, 0)) << t.Dump();  // FIND RECORD
    ASSERT_TRUE(t.WaitForText(3, 15, "Enter search string: ")) << t.Dump();
    t.Send(
        "ab\x03"
        "c");
    ASSERT_TRUE(t.WaitForText(3, 36, "abc")) << t.Dump();
    EXPECT_EQ(t.WaitForExit(std::chrono::milliseconds(200)), std::nullopt);
}

// The bytes of the printed blocks so far.
std::size_t PrintedBlocks(const TempDir& dir) {
    const std::string out = dir.Read("printed.out");
    std::size_t blocks = 0;
    for (std::size_t at = out.find("\r\n\r\n"); at != std::string::npos;
         at = out.find("\r\n\r\n", at + 1))
        ++blocks;
    return blocks;
}

TEST(KeysE2E, EscStopsPrintingAfterTheCardBeingPrinted) {
    TempDir dir;
    std::string cards;
    for (int i = 0; i < 20000; ++i) cards += Card({"F", "N"});
    dir.Write("zapis.dat", cards);
    PtyTerminal t({.dir = dir.path(), .env = {"TABULON_PRINTER=" + dir.File("printed.out")}});
    ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
    ASSERT_TRUE(ChooseMenuItem(t, 4)) << t.Dump();  // PRINT
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("Is the printer ready ?"); })) << t.Dump();
    t.Send(keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("PRESS ANY KEY IF YOU WANT TO STOP"); }))
        << t.Dump();
    const std::size_t atKey = PrintedBlocks(dir);
    t.Send(keys::kEsc);
    ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
    const std::size_t atEnd = PrintedBlocks(dir);
    EXPECT_LT(atEnd, 20000u);
    // A lone Esc is told from the start of a key sequence within the Esc
    // delay; printing waits for that, so only a card or two follow the key.
    // A print file is written 128 KiB at a time, so up to that many cards
    // printed before the key reach the file after it.
    const std::size_t cardsPerWrite = 128 * 1024 / 584 + 1;
    EXPECT_LE(atEnd - atKey, cardsPerWrite + 5u) << atKey << " then " << atEnd;
}

}  // namespace
}  // namespace tabulon::test
