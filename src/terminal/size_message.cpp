#include "terminal/size_message.hpp"

#include <array>

#include "terminal/screen_placement.hpp"

namespace tabulon {

std::string SizeMessage(int columns, int rows) {
    const std::string needed = std::to_string(kFewestColumns) + "x" + std::to_string(kFewestRows);
    const std::string now = std::to_string(columns) + "x" + std::to_string(rows);
    // Longest first; the shorter ones keep both sizes and the way out in
    // sight for as long as they can.
    const std::array forms{
        "TABULON needs " + needed + ", this one is " + now + " - enlarge it, or Ctrl+C to leave",
        "TABULON needs " + needed + ", this one is " + now + " - Ctrl+C to leave",
        "Need " + needed + ", now " + now + " - Ctrl+C to leave",
        "Need " + needed + ", now " + now + ", Ctrl+C quits",
        "Need " + needed + ", Ctrl+C quits",
        "Need " + needed,
    };
    for (const std::string& form : forms)
        if (static_cast<int>(form.size()) <= columns) return form;
    return forms.back().substr(0, static_cast<std::size_t>(columns < 1 ? 1 : columns));
}

}  // namespace tabulon
