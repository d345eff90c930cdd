// Input in another character set, converted a block at a time: the same
// UTF-8 wherever the blocks of the input end.

#include "cli/character_set.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cli/command_failure.hpp"

namespace tabulon::cli {
namespace {

// All that the converted source gives, the raw bytes handed to it `chunk`
// at a time and taken from it a few bytes at a time.
std::string Converted(std::string_view bytes, const std::string& set, std::size_t chunk) {
    StringSource raw(bytes, chunk);
    ConvertedSource source(raw, set);
    std::string out;
    char buf[5];
    while (const std::size_t got = source.Read(buf, sizeof buf)) out.append(buf, got);
    EXPECT_EQ(source.count(), out.size());
    return out;
}

TEST(ConvertedSource, TheSameWhereverABlockEnds) {
    std::string many;  // more than a block each way: twice as long in UTF-8
    std::string manyUtf8;
    for (int i = 0; i < 70000; ++i) many += "\xE9", manyUtf8 += "\xC3\xA9";
    const struct {
        const char* set;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"windows-1252", "Jos\xE9 \x80", "Jos\xC3\xA9 \xE2\x82\xAC"},
        {"windows-1252", "a\x81z", "a\xFFz"},  // stands for nothing: marked
        {"UTF-16LE", std::string("N\0\xE9\0", 4), "N\xC3\xA9"},
        {"UTF-16", std::string("\xFF\xFEN\0\r\0\n\0", 8), "N\r\n"},
        {"UTF-16", std::string("\xFE\xFF\0N", 4), "N"},
        {"UTF-16LE", std::string("=\xD8\0\xDE", 4), "\xF0\x9F\x98\x80"},  // a surrogate pair
        {"UTF-16LE", std::string("A\0x", 3), "A\xFF"},                    // cut short at the end
        {"ISO-2022-JP", "a\x1B$B$3\x1B(Bb",
         "a\xE3\x81\x93"
         "b"},  // shift states
        {"windows-1252", many, manyUtf8},
    };
    for (const auto& c : cases) {
        for (const std::size_t chunk : {SIZE_MAX, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.set) + " in pieces of " + std::to_string(chunk));
            EXPECT_EQ(Converted(c.bytes, c.set, chunk), c.utf8);
        }
    }
}

TEST(ConvertedSource, AnUnknownCharacterSetIsRefused) {
    StringSource raw("x");
    EXPECT_THROW(ConvertedSource(raw, "no-such-set"), CommandFailure);
    EXPECT_FALSE(IsKnownCharacterSet("no-such-set"));
    EXPECT_FALSE(IsKnownCharacterSet(""));
    EXPECT_TRUE(IsKnownCharacterSet("CP850"));
}

}  // namespace
}  // namespace tabulon::cli
