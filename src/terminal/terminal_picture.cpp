#include "terminal/terminal_picture.hpp"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <map>
#include <utility>

#include "base/cp437.hpp"
#include "base/utf8.hpp"
#include "console/colours.hpp"

// Only tiparm, to expand terminfo strings; no curses screen is involved.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace tabulon {
namespace {

// PC colour numbers to ANSI ones: red and blue the other way round.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The bright ANSI colours, where a terminal has sixteen, are 8 above the others.
constexpr int kAnsiBright = 8;

std::string Expand(const std::string& cap, int a, int b = 0) {
    if (cap.empty()) return {};
    const char* s = tiparm(cap.c_str(), a, b);
    return s ? std::string(s) : std::string();
}

// The VT100 line-drawing letter for a glyph, and a plain stand-in for a
// terminal without that set; 0 for other glyphs.
std::pair<char, char> LineDrawing(char32_t g) {
    switch (g) {
        case U'░':
        case U'▒':
        case U'▓':
            return {'a', '#'};
        case U'█':
            return {'0', '#'};
        case U'│':
        case U'║':
            return {'x', '|'};
        case U'─':
        case U'═':
            return {'q', '-'};
        case U'┌':
        case U'╔':
            return {'l', '+'};
        case U'┐':
        case U'╗':
            return {'k', '+'};
        case U'└':
        case U'╚':
            return {'m', '+'};
        case U'┘':
        case U'╝':
            return {'j', '+'};
        default:
            return {0, 0};
    }
}

// What the terminal's own colours make of a pen: bold stands in for the
// bright foregrounds where there are only eight; where there are none, the
// monochrome pens.
struct OwnPen {
    int fg = -1;  // ANSI number, -1 for none
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

OwnPen OwnPenFor(ColourMode mode, const Pen& p) {
    OwnPen o;
    o.blink = p.blink;
    switch (mode) {
        case ColourMode::Bright16:
            o.fg = kAnsi[pc::BaseColour(p.fg)] + (pc::IsBright(p.fg) ? kAnsiBright : 0);
            o.bg = kAnsi[p.bg];
            break;
        case ColourMode::Bold8:
            o.fg = kAnsi[pc::BaseColour(p.fg)];
            o.bg = kAnsi[p.bg];
            o.bold = pc::IsBright(p.fg);
            break;
        default: {
            const MonoPen mono = MonoPenFor(p);
            o.bold = mono.bold;
            o.blink = mono.blink;
            o.reverse = mono.reverse;
            break;
        }
    }
    return o;
}

}  // namespace

PictureWriter::PictureWriter(ColourMode mode, TerminalStrings strings, bool utf8)
    : mode_(mode), s_(std::move(strings)), utf8_(utf8) {
    repPrintsFirst_ = Expand(s_.rep, 'X', 3).starts_with('X');
}

std::string PictureWriter::OwnColoursChange(const Pen& to) {
    const OwnPen want = OwnPenFor(mode_, to);
    std::optional<OwnPen> have;
    if (pen_) have = OwnPenFor(mode_, *pen_);
    std::string out;
    // Attributes go off only all together.
    if (!have || (have->bold && !want.bold) || (have->blink && !want.blink) ||
        (have->reverse && !want.reverse)) {
        out += s_.sgr0;
        have = OwnPen{};
        have->fg = have->bg = -2;  // the terminal's default colours: set both
    }
    if (want.bold && !have->bold) out += s_.bold;
    if (want.blink && !have->blink) out += s_.blink;
    if (want.reverse && !have->reverse) out += s_.rev;
    if (want.fg >= 0 && want.fg != have->fg) out += Expand(s_.setaf, want.fg);
    if (want.bg >= 0 && want.bg != have->bg) out += Expand(s_.setab, want.bg);
    return out;
}

std::string PictureWriter::PenChange(const Pen& to) {
    if (pen_ && *pen_ == to) return {};
    std::string out = mode_ == ColourMode::Palette256 || mode_ == ColourMode::Direct
                          ? ExtendedSgr(mode_, pen_, to)
                          : OwnColoursChange(to);
    pen_ = to;
    return out;
}

std::string PictureWriter::Glyph(std::uint8_t ch) const {
    const char32_t g = cp437::ToUnicode(ch);
    std::string out;
    if (utf8_) {
        AppendUtf8(out, g);
        return out;
    }
    if (auto [acs, plain] = LineDrawing(g); acs != 0) {
        for (std::size_t i = 0; i + 1 < s_.acsc.size(); i += 2)
            if (s_.acsc[i] == acs && !s_.smacs.empty()) return s_.smacs + s_.acsc[i + 1] + s_.rmacs;
        return std::string(1, plain);
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(g), &state);
    if (n == static_cast<std::size_t>(-1)) return "?";
    return std::string(bytes, n);
}

std::string PictureWriter::Run(const std::string& glyph, int n) const {
    std::string plain;
    for (int i = 0; i < n; ++i) plain += glyph;
    if (n < 2 || s_.rep.empty()) return plain;
    // Only a glyph the terminal prints as one character: not one drawn by
    // switching to the line-drawing set and back, which rep would not repeat
    // in that set, nor a multibyte one outside UTF-8.
    const bool oneCharacter = utf8_ || (glyph.size() == 1 && glyph != s_.smacs);
    if (!oneCharacter) return plain;
    std::string repeated;
    if (repPrintsFirst_) {
        // The glyph in its own bytes, then the repetition of it.
        repeated = glyph + Expand(s_.rep, 'X', n).substr(1);
    } else if (glyph.size() == 1) {
        repeated = Expand(s_.rep, static_cast<unsigned char>(glyph[0]), n);
    } else {
        return plain;
    }
    return !repeated.empty() && repeated.size() < plain.size() ? repeated : plain;
}

std::string PictureWriter::MoveTo(int row, int col) {
    if (pos_ && pos_->row == row && pos_->col == col) return {};
    pos_ = Position{row, col};
    wrapsTo_.reset();
    return Expand(s_.cup, row, col);
}

std::string PictureWriter::Release() {
    pen_.reset();
    pos_.reset();
    wrapsTo_.reset();
    return s_.sgr0;
}

// The last cell of a terminal that wraps, and at the bottom scrolls, as
// soon as that cell is written: its character goes into the cell before it,
// and the one that belongs there is inserted in front, which pushes the
// first into place. Without a way to insert, the cell is left as it is.
std::string PictureWriter::LastCell(const Cell& before, const Cell& last, int row, int col) {
    std::string open;
    std::string close;
    if (!s_.smir.empty() && !s_.rmir.empty()) {
        open = s_.smir;
        close = s_.rmir;
    } else if (!s_.ich1.empty()) {
        open = s_.ich1;
    } else if (!s_.ich.empty()) {
        open = Expand(s_.ich, 1);
    } else {
        return {};
    }
    std::string out = MoveTo(row, col - 1);
    out += PenChange(Pen{last.fg(), last.bg(), last.blink()});
    out += Glyph(last.ch);
    out += Expand(s_.cup, row, col - 1);
    out += open;
    out += PenChange(Pen{before.fg(), before.bg(), before.blink()});
    out += Glyph(before.ch);
    out += close;
    pos_.reset();
    wrapsTo_.reset();
    return out;
}

// The cell most of the picture shows, when a full paint is shorter laid
// down as that cell everywhere first, each row one repeated character, and
// the rest drawn over it: where the terminal repeats the cell's glyph and
// it fills at least half the picture.
std::optional<Cell> PictureWriter::Background(const Screen& picture, int lastRow) const {
    if (s_.rep.empty() || lastRow < 1) return std::nullopt;
    std::map<std::pair<std::uint8_t, std::uint8_t>, int> counts;
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= kColumns; ++c) ++counts[{picture.at(r, c).ch, picture.at(r, c).attr}];
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most->second * 2 < lastRow * kColumns) return std::nullopt;
    Cell cell;
    cell.ch = most->first.first;
    cell.attr = most->first.second;
    const std::string glyph = Glyph(cell.ch);
    if (Run(glyph, kColumns).size() >= glyph.size() * kColumns) return std::nullopt;
    return cell;
}

void PictureWriter::Place(std::string& out, int row, int col, const Screen* shown,
                          const Screen& picture, int r, int left) {
    if (pos_ ? pos_->row == row && pos_->col == col
             : wrapsTo_ && wrapsTo_->row == row && wrapsTo_->col == col)
        return;
    // A short run of unchanged cells in the same colours costs less written
    // again than a cursor move over it.
    std::string gap;
    if (shown && pos_ && pos_->row == row && pos_->col >= left && pos_->col < col) {
        const int c = col - left + 1;
        for (int k = c - (col - pos_->col); k < c; ++k) {
            const Cell& same = picture.at(r, k);
            if (!pen_ || !(*pen_ == Pen{same.fg(), same.bg(), same.blink()})) {
                gap.clear();
                break;
            }
            gap += Glyph(same.ch);
        }
    }
    const std::string move = Expand(s_.cup, row, col);
    out += !gap.empty() && gap.size() < move.size() ? gap : move;
}

void PictureWriter::Put(std::string& out, const Cell& cell, int n, int row, int col, int rows,
                        int cols) {
    out += PenChange(Pen{cell.fg(), cell.bg(), cell.blink()});
    const int end = col + n - 1;
    const std::string glyph = Glyph(cell.ch);
    if (n > 2 && end == cols - 2) {
        // A repetition that ends beside the last column leaves libvterm (and
        // the terminals built on it) waiting to wrap, so that the next
        // character would go to the next row: the run's last cell is printed
        // on its own.
        out += Run(glyph, n - 1) + glyph;
    } else {
        out += Run(glyph, n);
    }
    wrapsTo_.reset();
    if (end + 1 >= cols) {
        // At the last column the cursor waits to wrap: its place is not
        // known, only where the next character will go.
        pos_.reset();
        if (s_.autoWrap && row + 1 < rows) wrapsTo_ = Position{row + 1, 0};
    } else {
        pos_ = Position{row, end + 1};
    }
}

std::string PictureWriter::Update(const Screen* shown, const Screen& picture, int top, int left,
                                  int rows, int cols) {
    std::string out;
    // A wrap waiting from the last update is not leant on: what was sent to
    // the terminal since (the cursor's shape, its visibility) may have
    // ended the wait.
    wrapsTo_.reset();
    const int lastRow = std::min(kRows, rows - top);
    const auto scrolls = [&](int row, int col) {
        return s_.lastCellScrolls && row == rows - 1 && col == cols - 1;
    };
    std::optional<Cell> background;
    if (!shown) {
        // Cleared in black, so that a larger terminal shows black round the
        // picture; a picture that covers the terminal needs no clear.
        const bool covers =
            top == 0 && left == 0 && cols == kColumns && rows <= kRows && !s_.lastCellScrolls;
        if (covers) {
            pos_.reset();
        } else {
            out += PenChange(Pen{pc::kPlainFg, pc::kPlainBg, false});
            out += s_.clear;
            pos_ = Position{0, 0};
        }
        background = Background(picture, lastRow);
        if (background) {
            for (int r = 1; r <= lastRow; ++r) {
                const int row = top + r - 1;
                Place(out, row, left, nullptr, picture, r, left);
                Put(out, *background, scrolls(row, left + kColumns - 1) ? kColumns - 1 : kColumns,
                    row, left, rows, cols);
            }
        }
    }
    for (int r = 1; r <= lastRow; ++r) {
        const int row = top + r - 1;
        // Whether the terminal does not show the cell yet; the cell the
        // background left out, which would scroll, never does.
        const auto changed = [&](int c) {
            const Cell& cell = picture.at(r, c);
            if (shown) return !(cell == shown->at(r, c));
            return !background || !(cell == *background) || scrolls(row, left + c - 1);
        };
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& cell = picture.at(r, c);
            if (!changed(c)) continue;
            const int col = left + c - 1;
            if (scrolls(row, col)) {
                out += LastCell(picture.at(r, c - 1), cell, row, col);
                continue;
            }
            Place(out, row, col, shown, picture, r, left);
            // The changed cells after it that show the same; never the cell
            // that would scroll.
            int n = 1;
            while (c + n <= kColumns && changed(c + n) && picture.at(r, c + n) == cell &&
                   !scrolls(row, col + n))
                ++n;
            Put(out, cell, n, row, col, rows, cols);
            c += n - 1;
        }
    }
    return out;
}

}  // namespace tabulon
