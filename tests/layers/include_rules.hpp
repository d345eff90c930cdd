#pragma once
// The rules for include lines: a file includes the headers of its own layer
// and of the layers its library or test program links (LayerGraph), and only
// the terminal library includes curses or terminfo headers.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "layer_graph.hpp"

namespace tabulon::layers {

struct Violation {
    int line;          // 1-based; 0 when the file as a whole breaks a rule
    std::string rule;  // what is wrong and what the rule is, in one line
};

// The rules broken by one file. path is from the top of the tree
// ("src/console/screen.cpp", "tests/e2e/keys_e2e_test.cpp"). testHeaders are
// headers of the test tree included by a name that starts like a layer's
// ("support/card_files.hpp" is tests/ops/card_files.hpp): no layer's headers.
std::vector<Violation> CheckFile(const LayerGraph& graph, std::string_view path,
                                 std::string_view text,
                                 const std::set<std::string>& testHeaders = {});

}  // namespace tabulon::layers
