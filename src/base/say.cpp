/*
 * Joins prefix, message and newline first, so that one call writes the line.
 */
#include "base/say.hpp"

#include <cstdio>
#include <string>

namespace tabulon {

void Say(std::string_view message) {
    const std::string line = "tabulon: " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace tabulon
