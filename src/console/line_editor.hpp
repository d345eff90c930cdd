#pragma once
// The editing state of the line input and its key handling, apart from any
// drawing: the text, the cursor index in it and the insert mode.

#include <string>

#include "console/keystroke.hpp"

namespace tabulon {

// The longest line the input takes.
inline constexpr int kMaxLineLength = 255;

class LineEditor {
  public:
    enum class Outcome {
        Handled,  // the key was taken (or ignored on purpose)
        Beep,     // refused: the caller sounds the beep
        Done,     // Enter: the line is finished
    };

    explicit LineEditor(std::size_t maxLength = kMaxLineLength) : maxLength_(maxLength) {}

    Outcome HandleKey(const Keystroke& key);

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }
    bool insert() const { return insert_; }

  private:
    Outcome HandleExtended(int scan);
    Outcome HandleControl(int code);
    // Types one character at the cursor in the current mode; false when the
    // line would grow past its limit.
    bool Type(char ch);
    void WordLeft();
    void WordRight();

    std::size_t maxLength_;
    std::string text_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
};

}  // namespace tabulon
