// The SVG picture of a screen: runs of one colour merged, the characters as
// Unicode and escaped, the shades as patterns, the PC palette.

#include "support/screen_svg.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tabulon::test {
namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

Screen Blank() {
    Screen screen;
    screen.SetCursorVisible(false);
    return screen;
}

TEST(ScreenSvg, RunsOfOneColourAreOneRectangleAndOneText) {
    Screen screen = Blank();
    screen.SetColours(pc::kYellow, pc::kBlue);
    screen.Write("AB");
    screen.SetColours(pc::kWhite, pc::kBlue);
    screen.Write("C D");
    screen.SetColours(pc::kYellow + pc::kBlinking, pc::kBlue);  // blinking draws as its colour
    screen.Write("E  ");
    const std::string svg = ScreenSvg(screen, "runs");

    // The whole picture's black, and one rectangle for the eight cells on blue.
    EXPECT_EQ(Count(svg, "<rect "), 2) << svg;
    EXPECT_NE(svg.find("<rect class=\"c1\" x=\"0\" y=\"0\" width=\"80\" height=\"19\"/>"),
              std::string::npos)
        << svg;
    // Three runs of foreground colour; the blank inside "C D" stays in its run,
    // the blanks after "E" are left out.
    EXPECT_EQ(Count(svg, "<text "), 3) << svg;
    EXPECT_NE(svg.find("<text class=\"c14\" x=\"0\" y=\"15\" textLength=\"20\">AB</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<text class=\"c15\" x=\"20\" y=\"15\" textLength=\"30\">C D</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<text class=\"c14\" x=\"50\" y=\"15\" textLength=\"10\">E</text>"),
              std::string::npos);
    // Only the colours used have a class, in the PC palette.
    EXPECT_NE(svg.find(".c14{fill:#ffff55}"), std::string::npos);
    EXPECT_NE(svg.find(".c1{fill:#0000aa}"), std::string::npos);
    EXPECT_EQ(svg.find(".c7{"), std::string::npos);
}

TEST(ScreenSvg, CodePage437AsUnicodeAndMarkupEscaped) {
    Screen screen = Blank();
    screen.MoveCursor(3, 5);
    screen.Write("\xC9\xCD&<>\x81\x01");
    const std::string svg = ScreenSvg(screen, "Q & A <1>");
    EXPECT_NE(svg.find(">\u2554\u2550&amp;&lt;&gt;\u00fc\u263a</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<title>Q &amp; A &lt;1&gt;</title>"), std::string::npos);
}

TEST(ScreenSvg, ShadesArePatternsNotText) {
    Screen screen = Blank();
    screen.SetColours(pc::kGreen, pc::kBlue);
    screen.Write(std::string(80, '\xB1'));
    screen.SetColours(pc::kBlack, pc::kLightGrey);
    screen.Write(std::string(4, '\xB0') + "x\xB0\xB0y");
    const std::string svg = ScreenSvg(screen, "shades");
    EXPECT_EQ(Count(svg, "<text "), 1) << svg;
    EXPECT_NE(svg.find(">x  y</text>"), std::string::npos) << svg;
    EXPECT_EQ(Count(svg, "<pattern "), 2);  // one for each shade and colour
    EXPECT_NE(svg.find("<pattern id=\"s177-2\""), std::string::npos);
    EXPECT_NE(svg.find("<rect fill=\"url(#s177-2)\" x=\"0\" y=\"0\" width=\"800\" height=\"19\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<rect fill=\"url(#s176-0)\" x=\"0\" y=\"19\" width=\"40\" height=\"19\"/>"),
              std::string::npos);
}

TEST(ScreenSvg, TheCursorWhereItIsShown) {
    Screen screen;
    screen.MoveCursor(2, 4);
    screen.SetCursorShape(kUnderline.start, kUnderline.stop);
    // Scan lines 6 and 7 of eight, of a cell 19 high: 14 to 19.
    EXPECT_NE(ScreenSvg(screen, "cursor")
                  .find("<rect class=\"c7\" x=\"30\" y=\"33\" width=\"10\" height=\"5\"/>"),
              std::string::npos)
        << ScreenSvg(screen, "cursor");
    screen.SetCursorVisible(false);
    EXPECT_EQ(Count(ScreenSvg(screen, "cursor"), "<rect "), 1);
}

}  // namespace
}  // namespace tabulon::test
