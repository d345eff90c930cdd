/*
 * Puts a file's name before the system's text for an errno value.
 */
#include "cli/command_failure.hpp"

namespace tabulon::cli {

std::string FileProblem(const std::string& name, int err) {
    return name + ": " + FileErrnoText(err);
}

}  // namespace tabulon::cli
