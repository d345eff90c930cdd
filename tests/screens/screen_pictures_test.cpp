// The pictures in doc/screens are what the screens draw: a change to a
// screen shows here first, and `make screens` draws the pictures anew once
// the change is meant.

#include "support/screen_pictures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/screen_svg.hpp"

namespace tabulon::test {

namespace {

const std::filesystem::path kDirectory = std::filesystem::path(TABULON_SOURCE_DIR) / "doc/screens";

// A picture with no file yields an empty string, not an error here, so the comparison with the
// drawn text is what fails.
std::string Committed(const Picture& picture) {
    std::ifstream in(kDirectory / (std::string(picture.name) + ".svg"), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The first line where two pictures differ, from each, for the failure message.
std::string FirstDifference(const std::string& drawn, const std::string& committed) {
    std::istringstream a(drawn), b(committed);
    std::string x, y;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(a, x));
        if (static_cast<bool>(std::getline(b, y)) != more || x != y)
            return "line " + std::to_string(line) + " drawn:\n" + x + "\ncommitted:\n" + y;
        if (!more) return "";
    }
}

class ScreenPicture : public testing::TestWithParam<Picture> {};

TEST_P(ScreenPicture, IsWhatTheScreenDraws) {
    const Picture& picture = GetParam();
    const std::string drawn = ScreenSvg(DrawPicture(picture), std::string(picture.title));
    const std::string committed = Committed(picture);
    // Comparing with == inside EXPECT_TRUE keeps two whole SVG texts out of the failure message;
    // FirstDifference runs only on failure.
    EXPECT_TRUE(drawn == committed)
        << "doc/screens/" << picture.name
        << ".svg is not what the screen draws now; if the change is meant, `make screens`\n"
        << FirstDifference(drawn, committed);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPicture, testing::ValuesIn(Pictures()),
                         [](const testing::TestParamInfo<Picture>& param) {
                             // GoogleTest allows no dashes in test names, so "a-b" becomes "ab".
                             // Names that differ only in dashes would clash.
                             std::string name;
                             for (const char c : param.param.name)
                                 if (c != '-') name += c;
                             return name;
                         });

// Covers the opposite direction to the test above: a file left in the directory after its picture
// is renamed or dropped fails here, as does any other stray entry.
TEST(ScreenPictures, NoOtherPictureIsCommitted) {
    std::set<std::string> drawn;
    for (const Picture& picture : Pictures()) drawn.insert(std::string(picture.name) + ".svg");
    for (const auto& entry : std::filesystem::directory_iterator(kDirectory))
        EXPECT_TRUE(drawn.contains(entry.path().filename().string()))
            << "doc/screens/" << entry.path().filename().string() << " is no picture of a screen";
}

}  // namespace
}  // namespace tabulon::test
