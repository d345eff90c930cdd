#pragma once
// The graph of a sound build, as tests/layers/CMakeLists.txt writes it, for
// the checker's own tests; Graph() swaps single lines to plant a fault.

#include <string>
#include <string_view>
#include <vector>

#include "layer_graph.hpp"

namespace tabulon::layers::test {

inline const std::vector<std::string>& SoundLines() {
    static const std::vector<std::string> kLines{
        "base src/base PUBLIC PRIVATE",
        "console src/console PRIVATE base",
        "store src/store PUBLIC base",
        "form src/form PUBLIC console PRIVATE base",
        "ops src/ops PUBLIC console form store PRIVATE base",
        "app src/app PUBLIC console ops PRIVATE base",
        "cli src/cli PUBLIC store PRIVATE base console ops",
        "terminal src/terminal PUBLIC console PRIVATE base ncurses",
        "tabulon src PRIVATE base console store ops app cli terminal",
        "tabulon_test_files - PUBLIC base",
        "tabulon_test_scenario - PUBLIC console ops store tabulon_test_files PRIVATE app",
        "tests_console tests/console PRIVATE console base tabulon_test_files",
        "tests_ops tests/ops PRIVATE ops tabulon_test_scenario",
        "tests_terminal tests/terminal PRIVATE terminal",
    };
    return kLines;
}

// The sound graph with the line of the node `line` names (its first word)
// swapped for `line`, or with `line` added when no node has that name.
inline LayerGraph Graph(std::string_view line = "") {
    std::string text;
    const std::string_view name = line.substr(0, line.find(' '));
    bool swapped = false;
    for (const std::string& sound : SoundLines()) {
        if (!name.empty() && sound.starts_with(std::string(name) + " ")) {
            text += std::string(line) + "\n";
            swapped = true;
        } else {
            text += sound + "\n";
        }
    }
    if (!swapped) text += std::string(line) + "\n";
    return LayerGraph::Read(text);
}

}  // namespace tabulon::layers::test
