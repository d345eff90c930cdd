#include "console/console.hpp"

#include "base/run_error.hpp"

namespace tabulon {
namespace {

void Check(bool ok) {
    if (!ok) Raise(code::kIllegalFunctionCall);
}

}  // namespace

void Console::SetCursor(int row, int column) {
    Check(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    screen_.MoveCursor(row, column);
}

void Console::SetCursor(int row, int column, int visible) {
    Check(visible == 0 || visible == 1);
    SetCursor(row, column);
    screen_.SetCursorVisible(visible == 1);
}

void Console::SetCursor(int row, int column, int visible, int start, int stop) {
    Check(start >= 0 && start <= 31 && stop >= 0 && stop <= 31);
    SetCursor(row, column, visible);
    screen_.SetCursorShape(start, stop);
}

void Console::SetColours(int fg, int bg) {
    Check(fg >= 0 && fg <= 31 && bg >= 0 && bg <= 15);
    screen_.SetColours(fg, bg);
}

void Console::WriteText(std::string_view text, bool lineEnd) {
    screen_.Write(text);
    if (lineEnd) screen_.LineEnd();
}

void Console::WriteNumber(long value, bool lineEnd) {
    WriteText(SignedNumber(value), lineEnd);
}

void Console::TabTo(int column) {
    Check(column >= 1 && column <= kColumns);
    screen_.TabTo(column);
}

void Console::WriteAt(int row, int column, std::string_view text) {
    SetCursor(row, column);
    WriteText(text);
}

Keystroke Console::PollKey() {
    backend_.Present(screen_);
    return backend_.ReadKey(false);
}

Keystroke Console::NextKey() {
    backend_.Present(screen_);
    return backend_.ReadKey(true);
}

int Console::WaitKey() {
    return NextKey().first();
}

}  // namespace tabulon
