/*
 * Checks the arguments of drawing calls, passes them to the screen model and marks the picture as
 * changed; the backend sees none of it until Present. Both ways of reading a key present first, so
 * what was drawn is visible when the key is asked for.
 */
#include "console/console.hpp"

#include "base/run_error.hpp"
#include "base/signed_number.hpp"

namespace tabulon {
namespace {

void Check(bool ok) {
    if (!ok) Raise(code::kIllegalFunctionCall);
}

}  // namespace

void Console::SetCursor(int row, int column) {
    Check(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    screen_.MoveCursor(row, column);
    changed_ = true;
}

void Console::SetCursor(int row, int column, CursorVisibility visibility) {
    SetCursor(row, column);
    screen_.SetCursorVisible(visibility == CursorVisibility::Shown);
    changed_ = true;
}

// The shape is checked before the cursor moves, so a bad start or stop leaves the position alone.
void Console::SetCursor(int row, int column, CursorVisibility visibility, int start, int stop) {
    Check(start >= 0 && start <= 31 && stop >= 0 && stop <= 31);
    SetCursor(row, column, visibility);
    screen_.SetCursorShape(start, stop);
    changed_ = true;
}

// A foreground of 20 is colour 4 blinking; a background has no blinking form, hence its lower
// limit.
void Console::SetColours(int fg, int bg) {
    Check(fg >= 0 && fg <= 31 && bg >= 0 && bg <= 15);
    screen_.SetColours(fg, bg);
    changed_ = true;
}

void Console::WriteText(std::string_view text) {
    screen_.Write(text);
    changed_ = true;
}

void Console::EndLine() {
    screen_.LineEnd();
    changed_ = true;
}

void Console::WriteNumber(long value) {
    WriteText(SignedNumber(value));
}

void Console::TabTo(int column) {
    Check(column >= 1 && column <= kColumns);
    screen_.TabTo(column);
    changed_ = true;
}

void Console::WriteAt(int row, int column, std::string_view text) {
    SetCursor(row, column);
    WriteText(text);
}

Keystroke Console::PollKey() {
    // Looked for between pieces of work, maybe once per card printed: the
    // picture goes out only when it has changed.
    if (changed_) Present();
    return backend_.ReadKey(false);
}

Keystroke Console::NextKey() {
    Present();
    return backend_.ReadKey(true);
}

void Console::Present() {
    backend_.Present(screen_);
    // Cleared only after the backend returns, so a Present that throws leaves the picture still
    // due.
    changed_ = false;
}

// An extended key's scan code is not in the first character and is lost here; NextKey keeps it.
int Console::WaitKey() {
    return NextKey().first();
}

}  // namespace tabulon
