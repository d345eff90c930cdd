/*
 * Checks that AppendUtf8 and DecodeUtf8 agree at the first and last code of each encoded length,
 * and that malformed bytes are refused with a length of 0.
 */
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
    // Code 0 needs the counted constructor, because a string built from the literal "\0" would be
    // empty.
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
        char32_t back = 0;
        // Decoding starts at 1, past the "x", and returns the bytes used: 3 for 0x263A.
        EXPECT_EQ(DecodeUtf8(out, 1, back), c.bytes.size());
        EXPECT_EQ(back, c.code);
    }
}

TEST(Utf8, WhatIsNotUtf8DecodesToNothing) {
    const std::string cases[] = {
        "\x80",              // a continuation byte first
        "\xC3",              // cut short
        "\xC3(",             // not continued
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
    };
    for (const std::string& bytes : cases) {
        char32_t c = 0;
        // A length of 0 cannot be mistaken for a character, since even code 0 takes one byte.
        EXPECT_EQ(DecodeUtf8(bytes, 0, c), 0u) << bytes;
    }
}

}  // namespace
}  // namespace tabulon
