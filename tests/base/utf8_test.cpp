#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon {
namespace {

TEST(Utf8, EachLengthAtItsBounds) {
    struct Case {
        char32_t code;
        std::string bytes;
    };
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xFC, "\xC3\xBC"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x263A, "\xE2\x98\xBA"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "x";  // appended to, not replaced
        AppendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.code);
    }
}

}  // namespace
}  // namespace tabulon
