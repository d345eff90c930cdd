/*
 * Asks a question in a framed box centred on the screen and returns the answer of the button
 * chosen. MessageBox picks the button set, has a Box work out its size and draw the frame once,
 * then repeats two steps: draw the buttons with the current focus, and let AnswerFor turn the next
 * key into a focus move or an answer. An answer of 0 means the box stays open. The console's
 * colours are put back at the end, but the box is not erased here.
 */
#include "console/message_box.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "base/run_error.hpp"
#include "console/boxes.hpp"
#include "console/colours.hpp"

namespace tabulon {
namespace {

struct Pair {
    int fg;
    int bg;
};

// The box's colours by role.
struct BoxColours {
    Pair body{pc::kBlack, pc::kLightGrey};     // frame, prompt and buttons
    Pair access{pc::kRed, pc::kLightGrey};     // the access letter of a button
    Pair focus{pc::kWhite, pc::kBlue};         // the focused button
    Pair focusAccess{pc::kYellow, pc::kBlue};  // its access letter
};
constexpr BoxColours kColours{};

constexpr int kWrapWidth = 60;
constexpr int kMargin = 2;     // blanks between the frame and the contents
constexpr int kButtonGap = 3;  // blanks between two buttons

struct Button {
    std::string_view label;  // '&' marks the access letter
    // Must not be 0, which the key loop reads as no answer yet.
    int answer;
};

constexpr Button kOkCancelButtons[] = {{"OK", answer::kOk}, {"Cancel", answer::kCancel}};
constexpr Button kYesNoButtons[] = {{"&Yes", answer::kYes}, {"&No", answer::kNo}};

// Alt+Y and Alt+N, the other way to press an access letter.
constexpr int kAltY = *AltScanCode('y');
// The optional is dereferenced at compile time, so a character without an Alt scan code would fail
// to build.
constexpr int kAltN = *AltScanCode('n');

// Columns a button takes on screen: the label plus "[ " and " ]", less the marker, which is not
// drawn. "&Yes" gives 4 + 4 - 1 = 7 and "Cancel" 6 + 4 = 10. It must agree with what DrawButtons
// writes, so a label may hold one marker at most, and not as its last character.
int ShownWidth(std::string_view label) {
    return static_cast<int>(label.size()) + 4 - (label.find('&') != label.npos ? 1 : 0);
}

// Breaks the prompt into lines of at most kWrapWidth characters, at the last
// blank that fits where there is one. Leading blanks are kept as typed.
std::vector<std::string> WrapPrompt(std::string_view prompt) {
    std::vector<std::string> lines;
    while (prompt.size() > kWrapWidth) {
        std::size_t start = prompt.find_first_not_of(' ');
        // The search includes index 60, so a full line of 60 characters followed by a blank is cut
        // at that blank and loses nothing.
        std::size_t cut = prompt.rfind(' ', kWrapWidth);
        // A blank before the first word is no place to break, since it would leave an empty line;
        // the text is then split hard at the width. Either branch shortens the prompt, so the loop
        // ends.
        if (cut == prompt.npos || cut < start || cut == 0) {
            lines.emplace_back(prompt.substr(0, kWrapWidth));
            prompt.remove_prefix(kWrapWidth);
        } else {
            lines.emplace_back(prompt.substr(0, cut));
            prompt.remove_prefix(cut + 1);
        }
    }
    // Runs for an empty prompt too, so there is always at least one line.
    lines.emplace_back(prompt);
    return lines;
}

// Holds the box's geometry, fixed in the constructor. Draw must run before DrawButtons, because it
// sets the row the buttons go on.
class Box {
  public:
    Box(Console& c, std::string_view prompt, std::span<const Button> buttons)
        : c_(c), lines_(WrapPrompt(prompt)), buttons_(buttons) {
        constexpr int kMaxLines = kRows - 5;  // frame, blank, buttons, blank, frame
        // Lines beyond the limit are dropped so that the height, lines plus 5, never exceeds the
        // screen's rows.
        if (static_cast<int>(lines_.size()) > kMaxLines) lines_.resize(kMaxLines);
        // Starting from the button row keeps the box wide enough for the buttons under a short
        // prompt. "Quit?" with Yes/No has contents of max(16, 5) = 16, so inner_ is 20 and the
        // whole box 22 columns wide.
        int contents = ButtonRowWidth();
        for (const auto& line : lines_)
            contents = std::max(contents, static_cast<int>(line.size()));
        inner_ = contents + 2 * kMargin;
        int height = static_cast<int>(lines_.size()) + 5;
        // The 2 is for the frame's sides; the final 1 is there because screen positions count from
        // 1.
        left_ = (kColumns - (inner_ + 2)) / 2 + 1;
        top_ = (kRows - height) / 2 + 1;
    }

    void Draw() {
        using namespace cp437;
        Use(kColours.body);
        int row = top_;
        c_.WriteAt(row++, left_, FrameLine(kDoubleTopLeft, inner_, kDoubleHoriz, kDoubleTopRight));
        c_.WriteAt(row++, left_, FrameLine(kDoubleVert, inner_, ' ', kDoubleVert));
        for (const auto& line : lines_) {
            std::string text = Blanks(kMargin) + line;
            // Pads only: inner_ exceeds the longest line by both margins, so no text is cut off.
            text.resize(inner_, ' ');
            c_.WriteAt(row++, left_, Glyph(kDoubleVert) + text + Glyph(kDoubleVert));
        }
        c_.WriteAt(row++, left_, FrameLine(kDoubleVert, inner_, ' ', kDoubleVert));
        buttonRow_ = row;
        c_.WriteAt(row++, left_, FrameLine(kDoubleVert, inner_, ' ', kDoubleVert));
        c_.WriteAt(row, left_,
                   FrameLine(kDoubleBottomLeft, inner_, kDoubleHoriz, kDoubleBottomRight));
    }

    // The buttons side by side, centred on their row, the focused one in its
    // own colours.
    void DrawButtons(std::size_t focus) {
        // left_ is the frame's own column, so the inside starts one further right. With inner_ 20
        // and a button row of 16, the first button starts 2 columns in.
        int column = left_ + 1 + (inner_ - ButtonRowWidth()) / 2;
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            bool focused = i == focus;
            c_.SetCursor(buttonRow_, column);
            Use(focused ? kColours.focus : kColours.body);
            c_.WriteText("[ ");
            std::string_view label = buttons_[i].label;
            for (std::size_t k = 0; k < label.size(); ++k) {
                if (label[k] == '&' && k + 1 < label.size()) {
                    Use(focused ? kColours.focusAccess : kColours.access);
                    // Steps k onto the access letter, and the loop's increment then passes it, so
                    // the marker is never written and the letter is written once.
                    c_.WriteText(label.substr(++k, 1));
                    Use(focused ? kColours.focus : kColours.body);
                } else {
                    c_.WriteText(label.substr(k, 1));
                }
            }
            c_.WriteText(" ]");
            column += ShownWidth(label) + kButtonGap;
        }
        c_.HideCursor();
    }

  private:
    int ButtonRowWidth() const {
        int width = 0;
        for (const auto& b : buttons_) width += ShownWidth(b.label);
        return width + kButtonGap * (static_cast<int>(buttons_.size()) - 1);
    }

    void Use(Pair p) { c_.SetColours(p.fg, p.bg); }

    Console& c_;
    std::vector<std::string> lines_;
    std::span<const Button> buttons_;
    int inner_ = 0;
    int left_ = 1;
    int top_ = 1;
    int buttonRow_ = 1;
};

// The answer a key gives, or 0 when the box stays; moves the focus on the
// way.
int AnswerFor(const Keystroke& key, int buttonSet, std::span<const Button> buttons,
              std::size_t& focus) {
    // Needs at least one button and a focus below n, for the remainders and for the index on
    // Enter.
    const std::size_t n = buttons.size();
    if (key.extended()) {
        switch (key.last()) {
            case scan::kRight:
                focus = (focus + 1) % n;
                return 0;
            case scan::kLeft:
            case scan::kShiftTab:
                // n is added first because the index is unsigned: from 0 with two buttons, (0 + 2
                // - 1) % 2 = 1, the last button.
                focus = (focus + n - 1) % n;
                return 0;
            case kAltY:
                return buttonSet == kYesNo ? answer::kYes : 0;
            case kAltN:
                return buttonSet == kYesNo ? answer::kNo : 0;
            default:
                return 0;
        }
    }
    // An empty keystroke has first() equal to -1, which matches no case and leaves the box open.
    switch (key.first()) {
        case ch::kEnter:
            return buttons[focus].answer;
        case ch::kTab:
            focus = (focus + 1) % n;
            return 0;
        case ch::kEsc:
            // Yes/No has no button that Esc stands for.
            return buttonSet == kOkCancel ? answer::kCancel : 0;
        case 'Y':
        case 'y':
            return buttonSet == kYesNo ? answer::kYes : 0;
        case 'N':
        case 'n':
            return buttonSet == kYesNo ? answer::kNo : 0;
        default:
            return 0;
    }
}

}  // namespace

int MessageBox(Console& c, std::string_view prompt, int buttonSet, int firstFocus) {
    std::span<const Button> buttons;
    if (buttonSet == kOkCancel) {
        buttons = kOkCancelButtons;
    } else if (buttonSet == kYesNo) {
        buttons = kYesNoButtons;
    } else {
        Raise(code::kIllegalFunctionCall);
    }
    const Screen& screen = c.screen();
    // Read before the box is drawn, since drawing changes the console's current colours.
    const int fg = screen.foreground();
    const int bg = screen.background();

    Box box(c, prompt, buttons);
    box.Draw();
    std::size_t focus = 0;
    // firstFocus is an answer, not an index: 7 with Yes/No puts the focus on button 1. A value
    // that no button has, such as 0, leaves it on the first.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].answer == firstFocus) focus = i;
    int answer = 0;
    while (answer == 0) {
        box.DrawButtons(focus);
        answer = AnswerFor(c.NextKey(), buttonSet, buttons, focus);
    }
    c.SetColours(fg, bg);
    return answer;
}

}  // namespace tabulon
