/*
 * Keeps the screen's picture in memory: text is stored cell by cell at the cursor, in the current
 * colours. Wrapping and backward tabs both go through LineEnd, which alone scrolls. Rows and
 * columns count from 1 and are not checked here.
 */
#include "console/screen.hpp"

#include <charconv>
#include <cstdio>

namespace tabulon {

Screen::Screen() {
    for (auto& row : cells_) row.fill(Cell{});
}

void Screen::MoveCursor(int row, int column) {
    cursor_.row = row;
    cursor_.column = column;
}

void Screen::SetCursorShape(int start, int stop) {
    cursor_.start = start;
    cursor_.stop = stop;
}

void Screen::SetColours(int fg, int bg) {
    fg_ = fg;
    bg_ = bg;
}

void Screen::PutChar(std::uint8_t ch) {
    // The wrap waits for the next character, so filling row 24 to column 80 scrolls nothing yet.
    if (cursor_.column > kColumns) LineEnd();
    cells_[cursor_.row - 1][cursor_.column - 1] = Cell{ch, AttributeFor(fg_, bg_)};
    ++cursor_.column;
}

void Screen::Write(std::string_view text) {
    for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void Screen::LineEnd() {
    cursor_.column = 1;
    if (cursor_.row < kTextRows) {
        ++cursor_.row;
        return;
    }
    // On row 24 the text area scrolls; from row 25 the cursor first moves up to row 24.
    cursor_.row = kTextRows;
    ScrollTextArea();
}

void Screen::ScrollTextArea() {
    for (int r = 0; r + 1 < kTextRows; ++r) cells_[r] = cells_[r + 1];
    cells_[kTextRows - 1].fill(Cell{' ', AttributeFor(fg_, bg_)});
}

void Screen::TabTo(int column) {
    // From column 10, TabTo(5) ends the line and writes four blanks; TabTo(10) writes nothing.
    if (cursor_.column > column) LineEnd();
    while (cursor_.column < column) PutChar(' ');
}

void Screen::ClearTextArea() {
    for (int r = 0; r < kTextRows; ++r) cells_[r].fill(Cell{' ', AttributeFor(fg_, bg_)});
    cursor_.row = 1;
    cursor_.column = 1;
}

std::string Screen::Text(int row, int column, int length) const {
    std::string out;
    // Stops at column 80: column 79 with length 5 gives two characters.
    for (int c = column; c < column + length && c <= kColumns; ++c)
        out.push_back(static_cast<char>(at(row, c).ch));
    return out;
}

}  // namespace tabulon
