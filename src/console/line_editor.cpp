#include "console/line_editor.hpp"

namespace tabulon {
namespace {

// Ctrl+letter codes that stand in for editing keys, for keyboards and
// terminals where the extended key is awkward to reach.
constexpr int kCtrlA = 1;   // Home
constexpr int kCtrlB = 2;   // Left
constexpr int kCtrlD = 4;   // Del
constexpr int kCtrlE = 5;   // End
constexpr int kCtrlF = 6;   // Right
constexpr int kCtrlJ = 10;  // Enter (a line feed from a terminal)
constexpr int kCtrlK = 11;  // Ctrl+End: erase to the end of the line
constexpr int kCtrlU = 21;  // Esc: erase the whole line

constexpr int kTabStop = 8;

bool IsFunctionKey(int scan) {
    return (scan >= scan::kF1 && scan < scan::kF1 + 10) || scan == scan::kF11 || scan == scan::kF12;
}

}  // namespace

LineEditor::Outcome LineEditor::HandleKey(const Keystroke& key) {
    if (key.empty()) return Outcome::kHandled;
    if (key.extended()) return HandleExtended(key.last());
    int code = key.first();
    if (code >= 32) return Type(static_cast<char>(code)) ? Outcome::kHandled : Outcome::kBeep;
    return HandleControl(code);
}

LineEditor::Outcome LineEditor::HandleExtended(int scan) {
    if (IsFunctionKey(scan)) return Outcome::kHandled;
    switch (scan) {
        case scan::kLeft:
            if (cursor_ > 0) --cursor_;
            break;
        case scan::kRight:
            insert_ = false;
            if (cursor_ < text_.size()) {
                ++cursor_;
            } else if (!Type(' ')) {
                return Outcome::kBeep;
            }
            break;
        case scan::kHome:
            cursor_ = 0;
            break;
        case scan::kEnd:
            cursor_ = text_.size();
            break;
        case scan::kCtrlLeft:
            WordLeft();
            break;
        case scan::kCtrlRight:
            WordRight();
            break;
        case scan::kCtrlEnd:
            text_.erase(cursor_);
            break;
        case scan::kDel:
            if (cursor_ < text_.size()) text_.erase(cursor_, 1);
            return Outcome::kHandled;
        case scan::kIns:
            insert_ = !insert_;
            return Outcome::kHandled;
        default:
            return Outcome::kBeep;
    }
    // Every moving or erasing key above ends insert mode.
    insert_ = false;
    return Outcome::kHandled;
}

// Control characters: Backspace, Tab, Enter and Esc, a few Ctrl+letter
// equivalents of editing keys, and a beep for every other one (Ctrl+C
// included: the line input has nothing to interrupt).
LineEditor::Outcome LineEditor::HandleControl(int code) {
    switch (code) {
        case ch::kEnter:
        case kCtrlJ:
            return Outcome::kDone;
        case ch::kBackspace:
            if (cursor_ > 0) text_.erase(--cursor_, 1);
            return Outcome::kHandled;
        case ch::kTab:
            do {
                if (!Type(' ')) return Outcome::kBeep;
            } while (cursor_ % kTabStop != 0);
            return Outcome::kHandled;
        case ch::kEsc:
        case kCtrlU:
            text_.clear();
            cursor_ = 0;
            insert_ = false;
            return Outcome::kHandled;
        case kCtrlA:
            return HandleExtended(scan::kHome);
        case kCtrlB:
            return HandleExtended(scan::kLeft);
        case kCtrlD:
            return HandleExtended(scan::kDel);
        case kCtrlE:
            return HandleExtended(scan::kEnd);
        case kCtrlF:
            return HandleExtended(scan::kRight);
        case kCtrlK:
            return HandleExtended(scan::kCtrlEnd);
        default:
            return Outcome::kBeep;
    }
}

bool LineEditor::Type(char ch) {
    if (cursor_ < text_.size() && !insert_) {
        text_[cursor_++] = ch;
        return true;
    }
    if (text_.size() >= maxLength_) return false;
    text_.insert(cursor_++, 1, ch);
    return true;
}

// Words are runs of non-blanks: Ctrl+Left goes to the start of the word
// before the cursor, Ctrl+Right to the start of the next one (or the end).
void LineEditor::WordLeft() {
    while (cursor_ > 0 && text_[cursor_ - 1] == ' ') --cursor_;
    while (cursor_ > 0 && text_[cursor_ - 1] != ' ') --cursor_;
}

void LineEditor::WordRight() {
    while (cursor_ < text_.size() && text_[cursor_] != ' ') ++cursor_;
    while (cursor_ < text_.size() && text_[cursor_] == ' ') ++cursor_;
}

}  // namespace tabulon
