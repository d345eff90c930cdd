/*
 * Writes a message as one line on standard error, after the program's name.
 */
#include <cstdio>
#include <string>

#include "cli/commands.hpp"

namespace tabulon::cli {

void Say(const std::string& message) {
    std::fprintf(stderr, "tabulon: %s\n", message.c_str());
}

}  // namespace tabulon::cli
