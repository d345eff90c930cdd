#include "support/screen_svg.hpp"

#include <array>
#include <string_view>

#include "base/cp437.hpp"
#include "base/utf8.hpp"

namespace tabulon::test {
namespace {

// The sixteen colours of the PC's text mode, by number.
constexpr std::array<std::string_view, 16> kPalette{
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// A cell is 10 by 19 pixels, near enough the shape of the PC's character
// cell. At this font size a glyph of DejaVu Sans Mono (and of Menlo, made
// from it) is 10 wide, and its box lines a little higher than a cell, so
// that they meet from row to row; textLength holds other fonts to the cells.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 19;
constexpr int kBaseline = 15;  // from the top of a cell
constexpr std::string_view kStyle =
    "text{font-family:'DejaVu Sans Mono',Menlo,'Cascadia Mono',Consolas,'Liberation Mono',"
    "monospace;font-size:16.61px;white-space:pre}\n";

// The shades, drawn as patterns of pixels in the foreground colour rather
// than as a font's glyphs, which seldom fill their cells: each is a path in
// a 2x2 tile. The full block is the whole tile.
struct Shade {
    std::uint8_t code;
    std::string_view tile;
};
constexpr std::array<Shade, 4> kShades{{
    {cp437::kLightShade, "M0 0h1v1H0z"},
    {cp437::kMediumShade, "M0 0h1v1H0zM1 1h1v1H1z"},
    {178, "M0 0h2v1H0zM1 1h1v1H1z"},
    {219, "M0 0h2v2H0z"},
}};

const Shade* ShadeOf(const Cell& cell) {
    for (const Shade& shade : kShades)
        if (shade.code == cell.ch) return &shade;
    return nullptr;
}

std::string PatternName(const Cell& cell) {
    return "s" + std::to_string(cell.ch) + "-" + std::to_string(cell.fg());
}

std::string Number(int n) {
    return std::to_string(n);
}

void AppendEscaped(std::string& out, char32_t c) {
    if (c == U'&')
        out += "&amp;";
    else if (c == U'<')
        out += "&lt;";
    else if (c == U'>')
        out += "&gt;";
    else
        AppendUtf8(out, c);
}

// Code 0, the blank and 255 all draw as an empty cell; no text is drawn in
// a shaded one either.
bool IsBlank(const Cell& cell) {
    return cp437::ToUnicode(cell.ch) == U' ' || ShadeOf(cell) != nullptr;
}

std::string Rect(int colour, int x, int y, int width, int height) {
    return "<rect class=\"c" + Number(colour) + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) +
           "\" width=\"" + Number(width) + "\" height=\"" + Number(height) + "\"/>\n";
}

// The background of a row: one rectangle per run of one colour, but for
// black, the colour of the whole picture.
void AppendBackground(std::string& out, const Screen& screen, int row) {
    for (int column = 1; column <= kColumns;) {
        const int bg = screen.at(row, column).bg();
        int end = column;
        while (end <= kColumns && screen.at(row, end).bg() == bg) ++end;
        if (bg != pc::kBlack)
            out += Rect(bg, (column - 1) * kCellWidth, (row - 1) * kCellHeight,
                        (end - column) * kCellWidth, kCellHeight);
        column = end;
    }
}

// The shaded cells of a row: one rectangle per run of one shade in one
// colour, filled with its pattern.
void AppendShades(std::string& out, const Screen& screen, int row) {
    for (int column = 1; column <= kColumns;) {
        const Cell& first = screen.at(row, column);
        int end = column + 1;
        if (ShadeOf(first) != nullptr) {
            while (end <= kColumns && screen.at(row, end).ch == first.ch &&
                   screen.at(row, end).fg() == first.fg())
                ++end;
            out += "<rect fill=\"url(#" + PatternName(first) + ")\" x=\"" +
                   Number((column - 1) * kCellWidth) + "\" y=\"" + Number((row - 1) * kCellHeight) +
                   "\" width=\"" + Number((end - column) * kCellWidth) + "\" height=\"" +
                   Number(kCellHeight) + "\"/>\n";
        }
        column = end;
    }
}

// The characters of a row: one text element per run of one foreground
// colour (blanks, whose colour does not show, go with any run; those at
// either end are left out). textLength holds a run to its cells whatever
// the font's width.
void AppendText(std::string& out, const Screen& screen, int row) {
    for (int column = 1; column <= kColumns;) {
        if (IsBlank(screen.at(row, column))) {
            ++column;
            continue;
        }
        const int fg = screen.at(row, column).fg();
        int last = column;  // the run's last cell that is not blank
        for (int c = column; c <= kColumns; ++c) {
            const Cell& cell = screen.at(row, c);
            if (IsBlank(cell)) continue;
            if (cell.fg() != fg) break;
            last = c;
        }
        out += "<text class=\"c" + Number(fg) + "\" x=\"" + Number((column - 1) * kCellWidth) +
               "\" y=\"" + Number((row - 1) * kCellHeight + kBaseline) + "\" textLength=\"" +
               Number((last - column + 1) * kCellWidth) + "\">";
        for (int c = column; c <= last; ++c) {
            const Cell& cell = screen.at(row, c);
            AppendEscaped(out, ShadeOf(cell) ? U' ' : cp437::ToUnicode(cell.ch));
        }
        out += "</text>\n";
        column = last + 1;
    }
}

bool ShowsCursor(const Screen& screen) {
    const Cursor& cursor = screen.cursor();
    return cursor.visible && cursor.column <= kColumns && cursor.start <= cursor.stop;
}

// The cursor as the PC draws it: the scan lines it covers, of eight, in
// the foreground colour of its cell.
void AppendCursor(std::string& out, const Screen& screen) {
    if (!ShowsCursor(screen)) return;
    const Cursor& cursor = screen.cursor();
    const int top = cursor.start * kCellHeight / 8;
    const int bottom = (cursor.stop + 1) * kCellHeight / 8;
    out += Rect(screen.at(cursor.row, cursor.column).fg(), (cursor.column - 1) * kCellWidth,
                (cursor.row - 1) * kCellHeight + top, kCellWidth, bottom - top);
}

// A class for each colour the picture uses, and a pattern for each shade
// in each colour.
std::string ColoursAndPatterns(const Screen& screen) {
    std::array<bool, kPalette.size()> used{};
    used[pc::kBlack] = true;
    std::string patterns;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            const bool drawn = cp437::ToUnicode(cell.ch) != U' ';
            if (drawn) used[static_cast<std::size_t>(cell.fg())] = true;
            used[static_cast<std::size_t>(cell.bg())] = true;
            const Shade* shade = ShadeOf(cell);
            const std::string name = shade ? PatternName(cell) : "";
            if (shade && patterns.find("\"" + name + "\"") == std::string::npos)
                patterns += "<pattern id=\"" + name +
                            "\" width=\"2\" height=\"2\" patternUnits=\"userSpaceOnUse\">"
                            "<path class=\"c" +
                            Number(cell.fg()) + "\" d=\"" + std::string(shade->tile) +
                            "\"/></pattern>\n";
        }
    }
    if (ShowsCursor(screen))
        used[static_cast<std::size_t>(
            screen.at(screen.cursor().row, screen.cursor().column).fg())] = true;
    std::string out = "<style>\n" + std::string(kStyle);
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        if (used[i])
            out += ".c" + Number(static_cast<int>(i)) + "{fill:" + std::string(kPalette[i]) + "}\n";
    out += "</style>\n";
    if (!patterns.empty()) out += "<defs>\n" + patterns + "</defs>\n";
    return out;
}

}  // namespace

std::string ScreenSvg(const Screen& screen, const std::string& title) {
    const std::string width = Number(kColumns * kCellWidth);
    const std::string height = Number(kRows * kCellHeight);
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
                      "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                      "\" xml:space=\"preserve\">\n<title>";
    for (const char c : title) AppendEscaped(out, static_cast<unsigned char>(c));
    out += "</title>\n" + ColoursAndPatterns(screen);
    out += "<rect class=\"c0\" width=\"" + width + "\" height=\"" + height + "\"/>\n";
    for (int row = 1; row <= kRows; ++row) AppendBackground(out, screen, row);
    for (int row = 1; row <= kRows; ++row) AppendShades(out, screen, row);
    for (int row = 1; row <= kRows; ++row) AppendText(out, screen, row);
    AppendCursor(out, screen);
    out += "</svg>\n";
    return out;
}

}  // namespace tabulon::test
