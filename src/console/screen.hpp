#pragma once
// The 25x80 PC text screen as a plain value: cells, cursor and the current
// colour pair, with the writing, line-end, scrolling, clearing and tab rules.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.hpp"

namespace tabulon {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kTextRows = kRows - 1;  // rows 1..24 scroll and clear; row 25 never does

// The attribute a cell gets when written with the pair (fg 0..31, bg 0..15),
// packed as on the PC: bits 0-3 foreground, 4-6 background, 7 blink.
constexpr std::uint8_t AttributeFor(int fg, int bg) {
    int attr = (fg & 0x0F) | ((bg & 0x07) << 4);
    if (fg >= pc::kBlinking) attr |= 0x80;
    return static_cast<std::uint8_t>(attr);
}

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = AttributeFor(pc::kPlainFg, pc::kPlainBg);

    int fg() const { return attr & 0x0F; }
    int bg() const { return (attr >> 4) & 0x07; }
    bool blink() const { return (attr & 0x80) != 0; }
    bool operator==(const Cell&) const = default;
};

// A cursor shape as the first and last scan line it covers, 0..31, in a cell
// of eight: an underline while overwriting, a lower half block while inserting.
struct CursorShape {
    int start, stop;
};
inline constexpr CursorShape kUnderline{6, 7};
inline constexpr CursorShape kHalfBlock{4, 7};

struct Cursor {
    int row = 1;
    int column = 1;  // 1..81; 81 means "after the last column"
    bool visible = true;
    int start = kUnderline.start;  // scan lines of the cursor shape
    int stop = kUnderline.stop;
    bool operator==(const Cursor&) const = default;
};

class Screen {
  public:
    Screen();

    const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
    const Cursor& cursor() const { return cursor_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }

    // These assume arguments already checked by the Console.
    void MoveCursor(int row, int column);
    void SetCursorVisible(bool visible) { cursor_.visible = visible; }
    void SetCursorShape(int start, int stop);
    void SetColours(int fg, int bg);

    void PutChar(std::uint8_t ch);
    void Write(std::string_view text);
    void LineEnd();
    void TabTo(int column);
    void ClearTextArea();

    // For tests and for drawing: the characters of a row segment as bytes.
    std::string Text(int row, int column, int length) const;
    std::string RowText(int row) const { return Text(row, 1, kColumns); }

    bool operator==(const Screen&) const = default;

  private:
    void ScrollTextArea();

    std::array<std::array<Cell, kColumns>, kRows> cells_{};
    Cursor cursor_{};
    int fg_ = pc::kPlainFg;
    int bg_ = pc::kPlainBg;
};

}  // namespace tabulon
