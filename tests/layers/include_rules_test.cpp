#include "include_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon::layers {
namespace {

struct IncludeCase {
    const char* file;    // relative to src/
    const char* line;    // the include line planted in it
    const char* broken;  // a piece of the rule's text; "" when nothing is broken
};

// Both sides of every kind of rule: what a layer may include and what it may not.
const IncludeCase kCases[] = {
    {"console/screen.cpp", "#include \"base/cp437.hpp\"", ""},
    {"console/screen.cpp", "#include \"console/screen.hpp\"", ""},
    {"console/screen.cpp", "#include \"ops/find.hpp\"", "console includes ops/find.hpp"},
    {"console/screen.cpp", "#include \"store/card_store.hpp\"",
     "console sees only its own headers and those of base"},
    {"store/card_store.cpp", "#include \"console/screen.hpp\"", "store includes console/"},
    {"base/cp437.cpp", "#include \"console/screen.hpp\"", "base sees only its own headers"},
    {"form/edit_form.cpp", "#include \"base/run_error.hpp\"", ""},
    {"form/edit_form.cpp", "#include \"store/card_record.hpp\"", "form includes store/"},
    {"ops/find.cpp", "#include \"app/main_loop.hpp\"", "ops includes app/"},
    {"ops/find.cpp", "#include \"cli/output.hpp\"", "ops includes cli/"},
    {"app/main_loop.cpp", "#include \"store/card_store.hpp\"", ""},
    {"app/main_loop.cpp", "#include \"cli/output.hpp\"", "app includes cli/"},
    {"app/main_loop.cpp", "#include \"terminal/terminal_backend.hpp\"", "app includes terminal/"},
    {"cli/print_command.cpp", "#include \"ops/print.hpp\"", ""},
    {"cli/print_command.cpp", "#include \"app/main_loop.hpp\"", "cli includes app/"},
    {"terminal/terminal_backend.cpp", "#include \"console/key_hold.hpp\"", ""},
    {"terminal/terminal_backend.cpp", "#include \"ops/find.hpp\"", "terminal includes ops/"},
    {"main.cpp", "#include \"terminal/terminal_backend.hpp\"", ""},
    // Curses and terminfo belong to the terminal library alone.
    {"terminal/terminal_picture.cpp", "#include <curses.h>", ""},
    {"terminal/terminal_picture.cpp", "#include <term.h>", ""},
    {"form/edit_form.cpp", "#include <curses.h>", "<curses.h> outside src/terminal"},
    {"console/screen.cpp", "#  include <ncursesw/curses.h>", "<ncursesw/curses.h> outside"},
    {"console/screen.cpp", "#include <term.h>", "<term.h> outside"},
    {"ops/find.cpp", "#include <termcap.h>", "<termcap.h> outside"},
    {"app/main_loop.cpp", "#include \"unctrl.h\"", "<unctrl.h> outside"},
    {"main.cpp", "#include <ncurses.h>", "<ncurses.h> outside"},
    // No way round the layers through the file system.
    {"console/screen.cpp", "#include \"../ops/find.hpp\"", "climbs out"},
    {"console/screen.cpp", "#include \"screen.hpp\"", ""},
    {"console/screen.cpp", "#include <sys/ioctl.h>", ""},
    {"console/screen.cpp", "// #include is named here, but this is no include line", ""},
};

TEST(IncludeRules, EachLineIsJudgedByTheLayerOfItsFile) {
    for (const IncludeCase& c : kCases) {
        const std::string text = std::string("#pragma once\n\n") + c.line + "\n";
        const auto found = CheckFile(c.file, text);
        if (*c.broken == '\0') {
            EXPECT_TRUE(found.empty()) << c.file << ": " << c.line << " -> " << found.front().rule;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.file << ": " << c.line;
        EXPECT_EQ(found[0].line, 3) << c.file << ": " << c.line;
        EXPECT_NE(found[0].rule.find(c.broken), std::string::npos)
            << c.file << ": " << c.line << " -> " << found[0].rule;
    }
}

TEST(IncludeRules, ADirectoryOutsideTheTableIsAViolationOfItsOwn) {
    const auto found = CheckFile("shared/helpers.cpp", "#include \"base/cp437.hpp\"\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 0);
    EXPECT_NE(found[0].rule.find("src/shared is not a layer"), std::string::npos);
}

TEST(IncludeRules, EveryBrokenLineIsReported) {
    const auto found =
        CheckFile("console/screen.cpp",
                  "#include \"ops/find.hpp\"\n#include <vector>\n#include <curses.h>\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[1].line, 3);
}

}  // namespace
}  // namespace tabulon::layers
