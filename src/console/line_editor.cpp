#include "console/line_editor.hpp"

namespace tabulon {
namespace {

constexpr int kTabStop = 8;

bool IsFunctionKey(int scan) {
    return (scan >= scan::kF1 && scan < scan::kF1 + 10) || scan == scan::kF11 || scan == scan::kF12;
}

}  // namespace

LineEditor::Outcome LineEditor::HandleKey(const Keystroke& key) {
    if (key.empty()) return Outcome::Handled;
    if (key.extended()) return HandleExtended(key.last());
    int code = key.first();
    if (code >= 32) return Type(static_cast<char>(code)) ? Outcome::Handled : Outcome::Beep;
    return HandleControl(code);
}

LineEditor::Outcome LineEditor::HandleExtended(int scan) {
    if (IsFunctionKey(scan)) return Outcome::Handled;
    switch (scan) {
        case scan::kLeft:
            if (cursor_ > 0) --cursor_;
            break;
        case scan::kRight:
            insert_ = false;
            if (cursor_ < text_.size()) {
                ++cursor_;
            } else if (!Type(' ')) {
                return Outcome::Beep;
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
            return Outcome::Handled;
        case scan::kIns:
            insert_ = !insert_;
            return Outcome::Handled;
        default:
            return Outcome::Beep;
    }
    // Every moving or erasing key above ends insert mode.
    insert_ = false;
    return Outcome::Handled;
}

// Control characters: Backspace, Tab, Enter and Esc, a few Ctrl+letter
// equivalents of editing keys (for keyboards and terminals where the extended
// key is awkward to reach), and a beep for every other one (Ctrl+C
// included: the line input has nothing to interrupt).
LineEditor::Outcome LineEditor::HandleControl(int code) {
    switch (code) {
        case ch::kEnter:
        case ch::Ctrl('j'):  // a line feed from a terminal
            return Outcome::Done;
        case ch::kBackspace:
            if (cursor_ > 0) text_.erase(--cursor_, 1);
            return Outcome::Handled;
        case ch::kTab:
            do {
                if (!Type(' ')) return Outcome::Beep;
            } while (cursor_ % kTabStop != 0);
            return Outcome::Handled;
        case ch::kEsc:
        case ch::Ctrl('u'):
            text_.clear();
            cursor_ = 0;
            insert_ = false;
            return Outcome::Handled;
        case ch::Ctrl('a'):
            return HandleExtended(scan::kHome);
        case ch::Ctrl('b'):
            return HandleExtended(scan::kLeft);
        case ch::Ctrl('d'):
            return HandleExtended(scan::kDel);
        case ch::Ctrl('e'):
            return HandleExtended(scan::kEnd);
        case ch::Ctrl('f'):
            return HandleExtended(scan::kRight);
        case ch::Ctrl('k'):
            return HandleExtended(scan::kCtrlEnd);
        default:
            return Outcome::Beep;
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
