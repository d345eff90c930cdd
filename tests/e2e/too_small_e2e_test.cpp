// The real binary in a terminal one row short of the 80x24 it needs: the
// size message says how to leave, Ctrl+C leaves cleanly, and other keys
// typed meanwhile act once the terminal is large enough.
// Letters typed in UTF-8 reach the card file in code page 437.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_test.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

constexpr const char* kMessage =
    "TABULON needs 80x24, this one is 80x23 - enlarge it, or Ctrl+C to leave";

class TooSmallE2E : public ProgramTest {};

TEST_F(TooSmallE2E, CtrlCAtTheSizeMessageLeavesCleanly) {
    Start(23, 80);
    Expect(1, 1, kMessage);
    ASSERT_TRUE(term->altScreen());
    term->Send("x\x03");
    EXPECT_EQ(term->WaitForExit(), 0);
    EXPECT_FALSE(term->altScreen());
    EXPECT_TRUE(term->cursorVisible());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing written
}

// Shrunk in the middle of a form, Ctrl+C still leaves, and the card being
// typed is not stored.
TEST_F(TooSmallE2E, CtrlCInTheMiddleOfAFormStoresNothing) {
    Start();
    WaitForMenu();
    term->Send(std::string(keys::kDown) + keys::kEnter + "Half");
    Expect(6, 20, "Half");
    term->Resize(23, 80);
    Expect(1, 1, kMessage);
    term->Send("\x03");
    EXPECT_EQ(term->WaitForExit(), 0);
    EXPECT_FALSE(term->altScreen());
    // ADD has made its record file, and put no card in it.
    EXPECT_EQ(dir.Read("zapis.dat"), "");
}

TEST_F(TooSmallE2E, KeysTypedMeanwhileActOnceLargeEnoughAndCtrlCIsAKeyAgain) {
    Start(23, 80);
    Expect(1, 1, kMessage);
    // ADD RECORD, a card, finish, and no next record: all held.
    term->Send(std::string(keys::kDown) + keys::kEnter + "Held" + keys::kCtrlF10 + "n");
    term->Resize(24, 80);
    ASSERT_TRUE(term->WaitFor([&] { return dir.Exists("data.idx"); })) << Screen();
    WaitForMenu();
    EXPECT_EQ(dir.Read("zapis.dat"), Card({"Held"}));
    term->Send("\x03");
    EXPECT_EQ(term->WaitForExit(std::chrono::milliseconds(300)), std::nullopt);
}

TEST_F(TooSmallE2E, LettersTypedInUtf8AreStoredInCodePage437) {
    Start();
    WaitForMenu();
    // The euro sign has no code page 437 form: it beeps and stores nothing.
    term->Send(std::string(keys::kDown) + keys::kEnter + "Mü€ller" + keys::kEnter + "Straße");
    Expect(7, 20, "Straße");
    EXPECT_EQ(term->Text(6, 20, 7), "Müller ");
    term->Send(std::string(keys::kCtrlF10) + "n");
    WaitForMenu();
    EXPECT_EQ(dir.Read("zapis.dat"), Card({"M\x81ller",
                                           "Stra\xe1"
                                           "e"}));
}

}  // namespace
}  // namespace tabulon::test
