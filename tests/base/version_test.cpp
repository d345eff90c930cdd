#include "base/version.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tabulon {
namespace {

// The build hands project()'s version to the code; what arrives is a version
// and not an empty or stray definition.
TEST(Version, IsTheProjectsNumbers) {
    const std::string version(ProgramVersion());
    EXPECT_TRUE(std::regex_match(version, std::regex(R"([0-9]+(\.[0-9]+){1,2})"))) << version;
}

}  // namespace
}  // namespace tabulon
