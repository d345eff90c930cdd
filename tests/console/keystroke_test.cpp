/*
 * Checks the script notation for keys in both directions, the codes behind the names, and that bad
 * scripts throw.
 */
#include "console/keystroke.hpp"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(Keystroke, ScriptNamesRoundTrip) {
    const char* script =
        "a<enter><esc><tab><bs><lt><up><down><left><right><home><end><pgup><pgdn><ins><del>"
        "<f1><f10><f11><f12><c-f3><c-f10><c-home><c-end><c-left><c-right><c-a><c-z><a-r><a-o>"
        "<x-200><#130><unstorable><idle>";
    std::string again;
    for (const auto& k : ParseKeys(script)) again += KeyName(k);
    EXPECT_EQ(again, script);
}

// A character and a scan code can be the same number: 72 is H but also the Up arrow, so extended()
// must be asked before last() is understood.
TEST(Keystroke, ScanCodes) {
    auto keys = ParseKeys("<a-r><a-o><a-q><a-m><c-f1><f12><c-home>");
    std::vector<int> scans;
    for (auto& k : keys) {
        EXPECT_TRUE(k.extended());
        scans.push_back(k.last());
    }
    EXPECT_EQ(scans, (std::vector<int>{19, 24, 16, 50, 94, 134, 119}));
    EXPECT_EQ(ParseKeys("H")[0].last(), 72);
    EXPECT_FALSE(ParseKeys("H")[0].extended());
}

// An unknown name, a name left open and a code too large for a byte.
TEST(Keystroke, BadScriptsAreRejected) {
    EXPECT_THROW(ParseKeys("<nope>"), std::invalid_argument);
    EXPECT_THROW(ParseKeys("<up"), std::invalid_argument);
    EXPECT_THROW(ParseKeys("<x-300>"), std::invalid_argument);
}

}  // namespace
}  // namespace tabulon
