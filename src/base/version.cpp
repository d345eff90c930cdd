/*
 * Returns TABULON_VERSION, which the build must define as a string.
 */
#include "base/version.hpp"

namespace tabulon {

std::string_view ProgramVersion() {
    return TABULON_VERSION;
}

}  // namespace tabulon
