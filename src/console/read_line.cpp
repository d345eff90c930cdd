#include "console/read_line.hpp"

#include <algorithm>
#include <vector>

#include "console/line_editor.hpp"

namespace tabulon {
namespace {

// Shows a LineEditor's text on the screen from the cell after the prompt.
// A line longer than its row continues on the next rows by the screen's
// writing rules, scrolling the text area where they say so; each row the
// line has reached is remembered, so a redraw writes every piece in place
// and scrolls nothing again.
class LineView {
  public:
    LineView(Console& c, Cursor shape) : c_(c), shape_(shape) {
        const Cursor& at = c_.screen().cursor();
        if (at.column > kColumns) {
            // The prompt filled its row: take the pending wrap now, so the
            // line's first cell is a real one.
            c_.EndLine();
            wrapped_ = true;
        }
        column0_ = c_.screen().cursor().column;
        rows_.push_back(c_.screen().cursor().row);
    }

    void Show(const LineEditor& ed) {
        Draw(ed.text());
        Place(ed.text(), ed.cursor(), ed.insert());
    }

    // Enter: the line end follows the line's last character, as if the
    // prompt and the text had been written in one go.
    void Finish(const std::string& text) {
        Draw(text);
        if (text.empty()) {
            if (wrapped_) return;  // the prompt's own line end was taken already
            c_.SetCursor(rows_[0], column0_);
        } else {
            Place(text, text.size() - 1, false);
            c_.WriteText(text.substr(text.size() - 1));
        }
        c_.EndLine();
    }

  private:
    struct Cell {
        std::size_t piece;
        int column;
    };

    Cell CellOf(std::size_t index) const {
        std::size_t linear = static_cast<std::size_t>(column0_ - 1) + index;
        return {linear / kColumns, static_cast<int>(linear % kColumns) + 1};
    }

    // Writes the text and blanks over what is left of a longer earlier text.
    void Draw(const std::string& text) {
        std::string cells = text;
        if (cells.size() < drawn_) cells.resize(drawn_, ' ');
        std::size_t index = 0;
        while (index < cells.size()) {
            Cell at = CellOf(index);
            std::size_t run = std::min<std::size_t>(kColumns - at.column + 1, cells.size() - index);
            if (at.piece < rows_.size()) {
                c_.SetCursor(rows_[at.piece], at.column);
            } else {
                // The cursor stands after column 80 of the last piece: the
                // next character wraps to a new row.
                NewRow();
            }
            c_.WriteText(std::string_view(cells).substr(index, run));
            index += run;
        }
        drawn_ = text.size();
    }

    // Where the screen's line end puts the next row, and what its scrolling
    // does to the rows already written (row 25 never moves).
    void NewRow() {
        int last = rows_.back();
        if (last < kTextRows) {
            rows_.push_back(last + 1);
            return;
        }
        for (int& row : rows_)
            if (row <= kTextRows) --row;
        rows_.push_back(kTextRows);
    }

    void Place(const std::string& text, std::size_t index, bool insert) {
        const auto [start, stop] = insert ? kHalfBlock : CursorShape{shape_.start, shape_.stop};
        Cell at = CellOf(index);
        if (at.piece < rows_.size()) {
            c_.SetCursor(rows_[at.piece], at.column, CursorVisibility::Shown, start, stop);
            return;
        }
        // At the end of a text that fills its last row to column 80 the
        // cursor stands after that column, where writing the last character
        // leaves it.
        c_.SetCursor(rows_.back(), kColumns, CursorVisibility::Shown, start, stop);
        c_.WriteText(text.substr(text.size() - 1));
    }

    Console& c_;
    Cursor shape_;
    bool wrapped_ = false;
    int column0_ = 1;
    std::vector<int> rows_;  // the screen row of each piece of the line
    std::size_t drawn_ = 0;  // cells showing a character of the line
};

}  // namespace

std::string ReadLine(Console& c, std::string_view prompt) {
    c.WriteText(prompt);
    const Cursor before = c.screen().cursor();
    LineView view(c, before);
    LineEditor editor(kMaxLineLength);
    view.Show(editor);
    for (;;) {
        LineEditor::Outcome outcome = editor.HandleKey(c.NextKey());
        if (outcome == LineEditor::Outcome::Done) break;
        if (outcome == LineEditor::Outcome::Beep) c.Beep();
        view.Show(editor);
    }
    view.Finish(editor.text());
    // Back to the visibility and the overwrite shape the cursor had before.
    const Cursor& now = c.screen().cursor();
    c.SetCursor(now.row, now.column,
                before.visible ? CursorVisibility::Shown : CursorVisibility::Hidden, before.start,
                before.stop);
    return editor.text();
}

}  // namespace tabulon
