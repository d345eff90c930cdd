// Upper case as FIND folds it: a-z and the national letters of code page 850
// to their upper forms, everything else as it is.

#include "base/upper_case.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tabulon {
namespace {

TEST(UpperCase, LowerFormsFoldToTheirUpperForms) {
    struct Case {
        const char* what;
        std::uint8_t lower, upper;
    };
    const Case cases[] = {
        {"a", 'a', 'A'},
        {"z", 'z', 'Z'},
        {"c cedilla", 0x87, 0x80},
        {"u diaeresis", 0x81, 0x9A},
        {"e acute", 0x82, 0x90},
        {"a diaeresis", 0x84, 0x8E},
        {"ae", 0x91, 0x92},
        {"o slash", 0x9B, 0x9D},
        {"n tilde", 0xA4, 0xA5},
        {"a tilde", 0xC6, 0xC7},
        {"y acute, the table's last", 0xEC, 0xED},
        // No upper letter of their own in the code page: the plain letter.
        {"y diaeresis", 0x98, 'Y'},
        {"feminine ordinal", 0xA6, 'A'},
        {"masculine ordinal", 0xA7, 'O'},
    };
    for (const Case& c : cases) EXPECT_EQ(UpperCase(c.lower), c.upper) << c.what;
}

TEST(UpperCase, OtherBytesStayAsTheyAre) {
    struct Case {
        const char* what;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {"upper A", 'A'},
        {"upper Z", 'Z'},
        {"before a", '`'},
        {"after z", '{'},
        {"before A", '@'},
        {"after Z", '['},
        {"digit", '0'},
        {"code 0", 0x00},
        {"code 255", 0xFF},
        {"upper C cedilla", 0x80},
        {"upper U diaeresis", 0x9A},
        {"upper E acute", 0x90},
        {"pound sign, among the letters", 0x9C},
        {"sharp s, a lower letter with no upper form", 0xE1},
        {"shading", 0xB1},
    };
    for (const Case& c : cases) EXPECT_EQ(UpperCase(c.byte), c.byte) << c.what;
}

TEST(UpperCase, FoldsOnlyLettersAndOnlyOnce) {
    int folded = 0;
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t upper = UpperCase(static_cast<std::uint8_t>(b));
        folded += upper != b;
        EXPECT_EQ(UpperCase(upper), upper) << std::hex << b << " folds twice";
    }
    // a-z and the 32 national letters, nothing else.
    EXPECT_EQ(folded, 26 + 32);
    // Of the bytes below 128, only a-z.
    for (int b = 0; b < 0x80; ++b) {
        const bool letter = b >= 'a' && b <= 'z';
        EXPECT_EQ(UpperCase(static_cast<std::uint8_t>(b)) != b, letter) << b;
    }
}

TEST(UpperCase, TextFoldsByteForByteAndKeepsItsLength) {
    const std::string text("smith \x82t\xA4\0x", 10);
    const std::string folded("SMITH \x90T\xA5\0X", 10);
    EXPECT_EQ(UpperCase(std::string_view(text)), folded);
    std::string inPlace = text;
    UpperCaseInPlace(reinterpret_cast<std::uint8_t*>(inPlace.data()), inPlace.size());
    EXPECT_EQ(inPlace, folded);
}

}  // namespace
}  // namespace tabulon
