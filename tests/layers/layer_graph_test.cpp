/*
 * Checks the graph's queries and rules against the listing of a sound build. Graph() builds that
 * listing, with one line swapped or added where a test wants a fault, and hands it to
 * LayerGraph::Read, so the parser takes part in each of these tests. Malformed text goes to Read
 * directly.
 */
#include "layer_graph.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "sound_graph.hpp"

namespace tabulon::layers {
namespace {

using test::Graph;
using Names = std::set<std::string>;

// An unknown name fails the expectation and yields an empty set, so the test goes on without
// following a null pointer.
Names SeenBy(const LayerGraph& graph, const char* name) {
    const Node* node = graph.Find(name);
    EXPECT_NE(node, nullptr) << name;
    return node ? graph.LayersSeenBy(*node) : Names{};
}

TEST(LayerGraph, ALayerSeesWhatItLinksAndWhatThatLinksPublic) {
    const LayerGraph graph = Graph();
    EXPECT_EQ(SeenBy(graph, "base"), (Names{"base"}));
    EXPECT_EQ(SeenBy(graph, "console"), (Names{"base", "console"}));
    EXPECT_EQ(SeenBy(graph, "ops"), (Names{"base", "console", "form", "ops", "store"}));
    EXPECT_EQ(SeenBy(graph, "cli"), (Names{"base", "cli", "console", "form", "ops", "store"}));
    // tabulon itself is absent from its set: its directory is src, so it is not a layer.
    EXPECT_EQ(SeenBy(graph, "tabulon"),
              (Names{"app", "base", "cli", "console", "form", "ops", "store", "terminal"}));
    // Through a support library: its PUBLIC links, not its PRIVATE app.
    EXPECT_EQ(SeenBy(graph, "tests_ops"), (Names{"base", "console", "form", "ops", "store"}));
    // A PRIVATE link stops where it is: above form, base is not seen, since
    // form and console both link it PRIVATE.
    EXPECT_EQ(SeenBy(Graph("upper src/upper PUBLIC form"), "upper"),
              (Names{"console", "form", "upper"}));
}

TEST(LayerGraph, NodesAreFoundByTheirDirectory) {
    const LayerGraph graph = Graph();
    EXPECT_EQ(graph.NodeOf("src/form")->name, "form");
    EXPECT_EQ(graph.NodeOf("src")->name, "tabulon");
    EXPECT_EQ(graph.NodeOf("tests/ops")->name, "tests_ops");
    // The support libraries have "-" for a directory, so no node owns tests/support.
    EXPECT_EQ(graph.NodeOf("tests/support"), nullptr);
    EXPECT_TRUE(graph.IsLayer("form"));
    EXPECT_FALSE(graph.IsLayer("tests_ops"));
    EXPECT_FALSE(graph.IsLayer("tabulon_test_files"));
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(graph.CursesLayers().size(), 1u);
    EXPECT_EQ(graph.CursesLayers()[0]->name, "terminal");
}

struct LinkCase {
    const char* line;    // swapped into the sound graph
    const char* broken;  // a piece of the one rule broken; "" when none is
};

// Each case must break one rule and no other, so a new rule that overlaps an old one shows up here
// as a second message. For example, a layer linking ncurses PUBLIC must not also be told that it
// links curses.
TEST(LayerGraph, TheLinksThemselvesFollowTheRules) {
    const LinkCase kCases[] = {
        {"base src/base", ""},
        {"terminal src/terminal PUBLIC console ncurses PRIVATE base",
         "terminal links ncurses PUBLIC: link it PRIVATE"},
        {"console src/console PRIVATE base ncurses",
         "console, terminal link ncurses: only one layer"},
        {"tests_console tests/console PRIVATE console ncurses", "tests_console links ncurses"},
        {"app src/app PUBLIC console ops PRIVATE base terminal",
         "app links terminal: only the program's entry point"},
        {"tests_console tests/console PRIVATE console terminal", "tests_console links terminal"},
        // Its own tests may.
        {"tests_terminal tests/terminal PRIVATE terminal base", ""},
        {"base src/base PRIVATE console", "in a circle, base -> console -> base"},
        {"store src/store PUBLIC base cli", "in a circle, cli -> store -> cli"},
    };
    for (const LinkCase& c : kCases) {
        const auto broken = Graph(c.line).BrokenRules();
        if (*c.broken == '\0') {
            // The message, and with it front(), is evaluated only when the expectation fails, and
            // then broken has an element.
            EXPECT_TRUE(broken.empty()) << c.line << " -> " << broken.front();
            continue;
        }
        ASSERT_EQ(broken.size(), 1u) << c.line;
        EXPECT_NE(broken[0].find(c.broken), std::string::npos) << c.line << " -> " << broken[0];
    }
}

TEST(LayerGraph, AMalformedLineIsRefusedWithItsNumber) {
    EXPECT_TRUE(LayerGraph::Read("# only a comment\n\n").nodes().empty());
    // In order: no directory, a keyword where the directory belongs, a link before any keyword,
    // and a name given twice.
    for (const char* text : {"base\n", "base PUBLIC console\n", "form src/form console\n",
                             "base src/base\nbase src/base\n"}) {
        EXPECT_THROW(LayerGraph::Read(text), std::invalid_argument) << text;
    }
    try {
        LayerGraph::Read("base src/base\n\nform src/form console\n");
        // Reached only if Read did not throw.
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "line 3: \"console\" is neither PUBLIC nor PRIVATE");
    }
}

}  // namespace
}  // namespace tabulon::layers
