// A FIFO planted at the counter file: ADD RECORD must not wait on it. The
// general message comes at once, the keyboard still answers, and QUIT ends
// the program with nothing stored.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/program_test.hpp"
#include "support/card_files.hpp"

namespace tabulon::test {
namespace {

using namespace cardfiles;

class PlantedFifoE2E : public ProgramTest {};

TEST_F(PlantedFifoE2E, AddRefusesAFifoAtTheCounterFileAndTheKeyboardStillWorks) {
    dir.Write("zapis.dat", Cards(2));
    dir.Write("setdata.dat", NumberedTitles());
    ASSERT_EQ(mkfifo(dir.File("data.idx").c_str(), 0600), 0);
    Start();
    WaitForMenu();
    PtyTerminal& t = *term;

    ASSERT_TRUE(ChooseMenuItem(t, 1)) << Screen();
    Expect(19, 19, "             ERROR HAS OCCURED                ");
    t.Send("x");
    WaitForMenu();

    t.Send(std::string(keys::kEnd) + keys::kEnter);
    ASSERT_TRUE(t.WaitFor([&] { return t.Contains("OK to Exit?"); })) << Screen();
    t.Send(keys::kEnter);
    EXPECT_EQ(t.WaitForExit(), 0);
    EXPECT_EQ(dir.Read("zapis.dat"), Cards(2));
    EXPECT_FALSE(dir.Exists("data.idx.new"));
}

}  // namespace
}  // namespace tabulon::test
