#include "cli/command_failure.hpp"

#include <cerrno>
#include <cstring>

namespace tabulon::cli {

std::string FileProblem(const std::string& name, int err) {
    if (err == ELOOP) return name + ": a symbolic link, which TABULON does not follow";
    return name + ": " + std::strerror(err);
}

}  // namespace tabulon::cli
