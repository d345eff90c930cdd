/*
 * Runs CheckFile over a table of single include lines and compares the outcome with a piece of the
 * expected rule text, all against the layer graph that test::Graph() gives. Each line is planted
 * in a small text of its own, so a case yields one violation or none. Two further tests cover what
 * the table cannot: a directory under src/ that is no layer, and a text with several broken lines.
 */
#include "include_rules.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sound_graph.hpp"

namespace tabulon::layers {
namespace {

struct IncludeCase {
    const char* file;    // from the top of the tree
    // Written as it would stand in the file, quotes or angle brackets and inner blanks included,
    // because the pattern for include lines is tested along with the rules.
    const char* line;    // the include line planted in it
    const char* broken;  // a piece of the rule's text; "" when nothing is broken
};

// Both sides of every kind of rule: what a file may include and what it may not.
const IncludeCase kCases[] = {
    {"src/console/screen.cpp", "#include \"base/cp437.hpp\"", ""},
    {"src/console/screen.cpp", "#include \"console/screen.hpp\"", ""},
    {"src/console/screen.cpp", "#include \"ops/find.hpp\"",
     "console includes ops/find.hpp, but console sees the headers of base, console only"},
    {"src/store/card_store.cpp", "#include \"console/screen.hpp\"", "store includes console/"},
    {"src/base/cp437.cpp", "#include \"console/screen.hpp\"", "base sees the headers of base only"},
    {"src/form/edit_form.cpp", "#include \"base/run_error.hpp\"", ""},
    {"src/form/edit_form.cpp", "#include \"store/card_record.hpp\"", "form includes store/"},
    {"src/ops/find.cpp", "#include \"app/main_loop.hpp\"", "ops includes app/"},
    {"src/ops/find.cpp", "#include \"cli/output.hpp\"", "ops includes cli/"},
    {"src/app/main_loop.cpp", "#include \"store/card_store.hpp\"", ""},
    {"src/app/main_loop.cpp", "#include \"cli/output.hpp\"", "app includes cli/"},
    {"src/app/main_loop.cpp", "#include \"terminal/terminal_backend.hpp\"",
     "app includes terminal/"},
    {"src/cli/print_command.cpp", "#include \"ops/print.hpp\"", ""},
    {"src/cli/print_command.cpp", "#include \"app/main_loop.hpp\"", "cli includes app/"},
    {"src/terminal/terminal_backend.cpp", "#include \"terminal/key_hold.hpp\"", ""},
    {"src/terminal/terminal_backend.cpp", "#include \"ops/find.hpp\"", "terminal includes ops/"},
    {"src/main.cpp", "#include \"terminal/terminal_backend.hpp\"", ""},
    {"src/main.cpp", "#include \"app/main_loop.hpp\"", ""},
    // A layer's tests see what their program links, support libraries'
    // PUBLIC links included.
    {"tests/console/screen_test.cpp", "#include \"base/cp437.hpp\"", ""},
    {"tests/console/screen_test.cpp", "#include \"ops/find.hpp\"", "tests_console includes ops/"},
    {"tests/ops/find_test.cpp", "#include \"form/edit_form.hpp\"", ""},
    {"tests/ops/find_test.cpp", "#include \"app/main_loop.hpp\"", "tests_ops includes app/"},
    {"tests/console/screen_test.cpp", "#include \"support/temp_dir.hpp\"", ""},
    // A header of the test tree is no layer's, whatever its name starts with.
    {"tests/console/screen_test.cpp", "#include \"ops/card_files.hpp\"", ""},
    {"src/console/screen.cpp", "#include \"ops/card_files.hpp\"", "console includes ops/"},
    // Curses and terminfo belong to the terminal library alone.
    {"src/terminal/terminal_backend.cpp", "#include <curses.h>", ""},
    {"src/terminal/terminal_backend.cpp", "#include <term.h>", ""},
    {"src/form/edit_form.cpp", "#include <curses.h>",
     "<curses.h> outside src/terminal: only the terminal library includes curses"},
    {"src/console/screen.cpp", "#  include <ncursesw/curses.h>", "<ncursesw/curses.h> outside"},
    {"src/console/screen.cpp", "#include <term.h>", "<term.h> outside"},
    {"src/ops/find.cpp", "#include <termcap.h>", "<termcap.h> outside"},
    {"src/ops/find.cpp", "#include <terminfo.h>", "<terminfo.h> outside"},
    {"src/app/main_loop.cpp", "#include \"unctrl.h\"", "<unctrl.h> outside"},
    {"src/main.cpp", "#include <ncurses.h>", "<ncurses.h> outside"},
    {"tests/terminal/terminal_picture_test.cpp", "#include <curses.h>", "<curses.h> outside"},
    {"tests/support/temp_dir.cpp", "#include <term.h>", "<term.h> outside"},
    // No way round the layers through the file system.
    {"src/console/screen.cpp", "#include \"../ops/find.hpp\"", "climbs out"},
    {"src/console/screen.cpp", "#include \"screen.hpp\"", ""},
    {"src/console/screen.cpp", "#include <sys/ioctl.h>", ""},
    {"src/console/screen.cpp", "// #include is named here, but this is no include line", ""},
};

TEST(IncludeRules, EachLineIsJudgedByWhatItsFilesTargetLinks) {
    const LayerGraph graph = test::Graph();
    // Given to every case, but it counts for files under tests/ only. That is why
    // "ops/card_files.hpp" passes in tests/console/screen_test.cpp and still breaks the rule in
    // src/console/screen.cpp.
    const std::set<std::string> testHeaders{"ops/card_files.hpp"};
    for (const IncludeCase& c : kCases) {
        const std::string text = std::string("#pragma once\n\n") + c.line + "\n";
        const auto found = CheckFile(graph, c.file, text, testHeaders);
        if (*c.broken == '\0') {
            // front() is reached only when the expectation fails, and then found has an element;
            // the message is not built for an empty result.
            EXPECT_TRUE(found.empty()) << c.file << ": " << c.line << " -> " << found.front().rule;
            continue;
        }
        // An ASSERT, since the next checks read found[0]. It also shows that a line breaking one
        // rule is not reported a second time under another. A failure here ends the whole table,
        // while the EXPECTs let the later cases run.
        ASSERT_EQ(found.size(), 1u) << c.file << ": " << c.line;
        EXPECT_EQ(found[0].line, 3) << c.file << ": " << c.line;
        // Looks for a piece of the text only, so a case can name just the words that matter to it,
        // such as "climbs out".
        EXPECT_NE(found[0].rule.find(c.broken), std::string::npos)
            << c.file << ": " << c.line << " -> " << found[0].rule;
    }
}

TEST(IncludeRules, ADirectoryOfSrcWithoutALayerIsAViolationOfItsOwn) {
    // <vector> breaks no rule, so the one violation can come only from the directory.
    const auto found = CheckFile(test::Graph(), "src/shared/helpers.cpp", "#include <vector>\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 0);
    EXPECT_NE(found[0].rule.find("src/shared is no layer: give it a tabulon_layer()"),
              std::string::npos);
}

// The first line breaks the layer rule and the third the curses rule, with a harmless one between
// them. Both must come back, in the order of the lines, so a first violation does not stop the
// scan.
TEST(IncludeRules, EveryBrokenLineIsReported) {
    const auto found =
        CheckFile(test::Graph(), "src/console/screen.cpp",
                  "#include \"ops/find.hpp\"\n#include <vector>\n#include <curses.h>\n");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[1].line, 3);
}

}  // namespace
}  // namespace tabulon::layers
