#pragma once
// The bytes that bring a terminal from the picture it shows to the next one:
// only the cells that changed, each colour change in as few bytes as the
// colour mode allows, a run of one character in one colour sent once and
// repeated where the terminal can (rep), no cursor move where the terminal
// wraps to the next row by itself, and no reset at the end of an update (the
// program owns the whole screen; what it leaves set is undone before anyone
// else writes to the terminal).

#include <optional>
#include <string>

#include "console/screen.hpp"
#include "terminal/colour_mode.hpp"

namespace tabulon {

// The terminfo strings a picture is drawn with, empty where the terminal
// has none.
struct TerminalStrings {
    std::string cup;    // cursor address (parameters row, column from 0)
    std::string clear;  // clear the screen, cursor home
    std::string sgr0;   // attributes off
    std::string setaf;  // foreground (ANSI number)
    std::string setab;  // background
    std::string bold;
    std::string blink;
    std::string rev;
    std::string smacs;  // line-drawing set on and off, and its letters
    std::string rmacs;
    std::string acsc;
    bool lastCellScrolls = false;  // writing the bottom-right cell scrolls the screen
    // Writing the last column takes the next character to the next row (am).
    bool autoWrap = false;
    // Repeat a character (parameters the character, how many times in all):
    // it repeats the last character printed, whatever its bytes.
    std::string rep;
    // Inserting a character: insert mode on and off, or one blank opened
    // (ich1), or n blanks (parameter n).
    std::string smir;
    std::string rmir;
    std::string ich1;
    std::string ich;
};

class PictureWriter {
  public:
    PictureWriter(ColourMode mode, TerminalStrings strings, bool utf8);

    // What takes the terminal (rows x cols, the picture at top/left from 0)
    // from `shown` to `picture`. With no `shown` the screen is cleared first.
    // The picture's rows below the terminal's last are left out.
    std::string Update(const Screen* shown, const Screen& picture, int top, int left, int rows,
                       int cols);
    // What puts the cursor at (row, col), from 0; empty when it is there.
    std::string MoveTo(int row, int col);
    // Attributes off, for output that is not the picture's; what the terminal
    // shows is no longer known.
    std::string Release();

    ColourMode mode() const { return mode_; }

  private:
    struct Position {
        int row;
        int col;
    };
    std::string PenChange(const Pen& to);
    std::string OwnColoursChange(const Pen& to);
    std::string Glyph(std::uint8_t ch) const;
    // `n` cells of the glyph: repeated by the terminal where that is shorter.
    std::string Run(const std::string& glyph, int n) const;
    std::optional<Cell> Background(const Screen& picture, int lastRow) const;
    // The cursor to (row, col), for picture row r, unless it is there or the
    // next character goes there.
    void Place(std::string& out, int row, int col, const Screen* shown, const Screen& picture,
               int r, int left);
    // n cells like `cell` from (row, col) on, and where the cursor is then.
    void Put(std::string& out, const Cell& cell, int n, int row, int col, int rows, int cols);
    std::string LastCell(const Cell& before, const Cell& last, int row, int col);

    ColourMode mode_;
    TerminalStrings s_;
    bool utf8_;
    std::optional<Pen> pen_;       // what the terminal draws with now
    std::optional<Position> pos_;  // where its cursor is
    // Where the next character printed goes when the cursor's place is not
    // known because it waits at the end of a row to wrap.
    std::optional<Position> wrapsTo_;
    bool repPrintsFirst_ = false;  // rep begins by printing its character
};

}  // namespace tabulon
