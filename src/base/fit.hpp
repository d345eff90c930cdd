#pragma once
// The fit rule shared by stored fields and form fields: a text is cut at its
// width or blank-filled to it.

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon {

// The text at width exactly `width`: cut, or blanks appended.
inline std::string Fit(std::string_view value, int width) {
    std::string out(value.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

}  // namespace tabulon
