/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions. ToUnicode gives
 * the glyph a code is drawn as, TextCharacter the character it stands for in text, and FromUnicode
 * must lead back from either. The two forms differ at the blanks: 0 and 255 are both drawn as a
 * space, while as text they stay distinct.
 */
#include "base/cp437.hpp"

#include <gtest/gtest.h>

namespace tabulon::cp437 {
namespace {

TEST(Cp437, EveryDrawnCodeRoundTrips) {
    // Codes 0 and 255 are outside the range because their space leads back to 32.
    for (int code = 1; code <= 254; ++code) {
        if (code == 32) continue;
        auto back = FromUnicode(ToUnicode(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back) << code;
        EXPECT_EQ(*back, code);
    }
}

TEST(Cp437, BoxAndShadeGlyphs) {
    const std::pair<std::uint8_t, char32_t> glyphs[] = {
        {kLightShade, U'\u2591'},     {kMediumShade, U'\u2592'},
        {kVert, U'\u2502'},           {kDoubleVert, U'\u2551'},
        {kDoubleTopRight, U'\u2557'}, {kDoubleBottomRight, U'\u255D'},
        {kTopRight, U'\u2510'},       {kBottomLeft, U'\u2514'},
        {kHoriz, U'\u2500'},          {kDoubleBottomLeft, U'\u255A'},
        {kDoubleTopLeft, U'\u2554'},  {kDoubleHoriz, U'\u2550'},
        {kBottomRight, U'\u2518'},    {kTopLeft, U'\u250C'},
    };
    for (auto [code, glyph] : glyphs) {
        EXPECT_EQ(ToUnicode(code), glyph) << int(code);
        EXPECT_EQ(FromUnicode(glyph), code) << int(code);
    }
}

TEST(Cp437, BlanksAndCharactersWithoutACode) {
    EXPECT_EQ(ToUnicode(0), U' ');
    EXPECT_EQ(ToUnicode(255), U' ');
    EXPECT_EQ(FromUnicode(U' '), 32);
    EXPECT_EQ(FromUnicode(U'\u00A0'), 255);  // a typed no-break space
    EXPECT_EQ(FromUnicode(U'\u00E9'), 130);  // é
    EXPECT_EQ(FromUnicode(U'\u263A'), 1);    // ☺, the picture of code 1
    EXPECT_FALSE(FromUnicode(U'\u20AC'));    // €
    EXPECT_FALSE(FromUnicode(U'\u0151'));    // ő
    // Control characters have no code, although codes 13 and 127 are drawn and round-trip by their
    // pictures.
    EXPECT_FALSE(FromUnicode(U'\r'));
    EXPECT_FALSE(FromUnicode(0x7F));
}

TEST(Cp437, EveryCodeButZeroRoundTripsAsText) {
    EXPECT_EQ(TextCharacter(0), U'\0');
    EXPECT_EQ(TextCharacter(255), U'\u00A0');
    EXPECT_EQ(TextCharacter(10), U'\u25D9');  // ◙, never a line break
    // 255 is included here, as its no-break space leads back to 255.
    for (int code = 1; code <= 255; ++code) {
        auto back = FromUnicode(TextCharacter(static_cast<std::uint8_t>(code)));
        ASSERT_TRUE(back) << code;
        EXPECT_EQ(*back, code);
    }
}

}  // namespace
}  // namespace tabulon::cp437
