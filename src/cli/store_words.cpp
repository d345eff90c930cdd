/*
 * Words a failed look: a file of the wrong kind has its own text, other failures the system's.
 */
#include "cli/store_words.hpp"

#include "base/run_error.hpp"
#include "cli/command_failure.hpp"

namespace tabulon::cli {

std::string LookProblem(const FileLook& look) {
    if (look.state == FileLook::State::NotRegular) return look.name + ": not a regular file";
    return FileProblem(look.name, look.error);
}

}  // namespace tabulon::cli
