/*
 * Copies the first 80 columns of a pseudo-terminal into a value that stays as it was while the
 * terminal goes on drawing or changes size, and finds the first place where two such copies
 * disagree. The text is kept as one string per row but the colours as one flat list, so the
 * comparison finds a cell's colours by arithmetic and depends on the copying having added 80 pairs
 * for each row.
 */
#include "e2e/screen_picture.hpp"

namespace tabulon::test {

Picture TakePicture(const PtyTerminal& t, int rows) {
    Picture p;
    for (int r = 1; r <= rows; ++r) {
        p.rows.push_back(t.Text(r, 1, 80));
        for (int c = 1; c <= 80; ++c) {
            const TermCell cell = t.CellAt(r, c);
            p.colours.emplace_back(cell.fg, cell.bg);
        }
    }
    p.cursorVisible = t.cursorVisible();
    p.cursorRow = t.cursorRow();
    p.cursorCol = t.cursorCol();
    return p;
}

std::string Difference(const Picture& a, const Picture& b) {
    if (a.rows.size() != b.rows.size())
        return std::to_string(a.rows.size()) + " rows against " + std::to_string(b.rows.size());
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const std::string where = "row " + std::to_string(r + 1);
        if (a.rows[r] != b.rows[r]) return where + ":\n" + a.rows[r] + "\n" + b.rows[r];
        for (std::size_t c = 0; c < 80; ++c) {
            // With both counts from 0, the cell at row 2, column 3 has r = 1 and c = 2, so index
            // 82.
            const auto& x = a.colours[r * 80 + c];
            const auto& y = b.colours[r * 80 + c];
            if (x != y)
                return where + ", column " + std::to_string(c + 1) + ": colours " +
                       std::to_string(x.first) + " on " + std::to_string(x.second) + " against " +
                       std::to_string(y.first) + " on " + std::to_string(y.second);
        }
    }
    // A hidden cursor is wherever the drawing left it.
    if (a.cursorVisible != b.cursorVisible ||
        (a.cursorVisible && (a.cursorRow != b.cursorRow || a.cursorCol != b.cursorCol))) {
        auto cursor = [](const Picture& p) {
            return std::to_string(p.cursorRow) + "," + std::to_string(p.cursorCol) +
                   (p.cursorVisible ? " shown" : " hidden");
        };
        return "cursor " + cursor(a) + " against " + cursor(b);
    }
    return {};
}

}  // namespace tabulon::test
