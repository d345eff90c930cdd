#pragma once
// A test fixture: TABULON started in a pseudo-terminal on a temporary card
// directory, with the waits the end-to-end tests share.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "e2e/pty_terminal.hpp"
#include "e2e/tabulon_screen.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::test {

class ProgramTest : public ::testing::Test {
  protected:
    // Starts the program on `dir`, as it holds the card files at that moment.
    void Start(int rows = 25, int cols = 80) {
        PtyTerminal::Options o;
        o.dir = dir.path();
        o.rows = rows;
        o.cols = cols;
        term.emplace(o);
    }
    void WaitForMenu() { ASSERT_TRUE(WaitForMainMenu(*term)) << Screen(); }
    void Expect(int row, int col, std::string_view text) {
        ASSERT_TRUE(term->WaitForText(row, col, text)) << Screen();
    }
    std::string Screen() const { return term->Dump(); }

    TempDir dir;
    std::optional<PtyTerminal> term;
};

}  // namespace tabulon::test
