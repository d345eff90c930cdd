#pragma once
// The text console every screen is drawn with: the Screen model plus keys
// and sounds from a Backend. Arguments out of range raise error 5.

#include <string>
#include <string_view>

#include "console/backend.hpp"
#include "console/keystroke.hpp"
#include "console/screen.hpp"

namespace tabulon {

class Console {
  public:
    explicit Console(Backend& backend) : backend_(backend) {}

    const Screen& screen() const { return screen_; }

    void SetCursor(int row, int column);
    void SetCursor(int row, int column, int visible);
    void SetCursor(int row, int column, int visible, int start, int stop);
    void HideCursor() {
        screen_.SetCursorVisible(false);
        changed_ = true;
    }
    void SetColours(int fg, int bg);
    void ClearTextArea() {
        screen_.ClearTextArea();
        changed_ = true;
    }
    void WriteText(std::string_view text, bool lineEnd = false);
    void WriteNumber(long value, bool lineEnd = false);
    void TabTo(int column);
    // Writes text at (row, column): the positioning-then-writing pair that
    // nearly every screen is made of.
    void WriteAt(int row, int column, std::string_view text);

    Keystroke PollKey();
    int WaitKey();        // first character of the next keystroke
    Keystroke NextKey();  // the next whole keystroke, waiting for it
    void Beep() { backend_.Beep(); }
    void Alert() { backend_.Alert(); }
    // Shows the picture now, before long work that reads no key.
    void Present();

  private:
    Backend& backend_;
    Screen screen_;
    bool changed_ = true;  // since the picture was last shown
};

}  // namespace tabulon
