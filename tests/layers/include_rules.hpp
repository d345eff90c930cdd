#pragma once
// The house rules for include lines in src/: a layer includes only its own
// headers and those of the layers below it, and only the terminal library
// includes curses or terminfo headers.

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::layers {

struct Violation {
    int line;          // 1-based; 0 when the file as a whole breaks a rule
    std::string rule;  // what is wrong, in one line
};

// The rules broken by one file of src/. path is relative to src/
// ("console/screen.cpp", "main.cpp"); text is the file's contents.
std::vector<Violation> CheckFile(std::string_view path, std::string_view text);

}  // namespace tabulon::layers
