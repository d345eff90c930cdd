/*
 * Turns keystrokes into changed field texts and a cursor position, and reports what to redraw.
 * HandleKey sorts out the key and passes it to small edit and move helpers, which work on the
 * field current_ and the cell position_. Two rules hold between keys: a text is exactly as long as
 * its field, and position_ lies between 0 and length - 1. The helpers index without checks, so any
 * new edit has to keep both.
 */
#include "form/form_editor.hpp"

#include <utility>

#include "base/fit.hpp"
#include "base/run_error.hpp"

namespace tabulon {

std::string FinishedText(std::string_view text) {
    std::string out(text);
    // Done before the trimming, so that trailing codes 0 go as well.
    for (char& c : out)
        if (c == '\0') c = ' ';
    // With nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string CentredText(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Without this return a blank text would reach substr with npos as its start, which throws.
    if (first == std::string_view::npos) return std::string(text.size(), ' ');
    const auto core = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    // The division rounds down: "AB" in 5 cells has 3 spare, so 1 blank goes before it and resize
    // adds 2 after it.
    std::string out((text.size() - core.size()) / 2, ' ');
    out += core;
    out.resize(text.size(), ' ');
    return out;
}

FormEditor::FormEditor(std::vector<FormField> fields) : fields_(std::move(fields)) {
    if (fields_.empty()) Raise(code::kIllegalFunctionCall);
    for (auto& field : fields_) {
        if (field.length < 1) Raise(code::kIllegalFunctionCall);
        field.text = Fit(field.text, field.length);
    }
}

FormUpdate FormEditor::HandleKey(const Keystroke& key) {
    if (key.empty()) return {};
    // A typed character that cannot be stored beeps, as Esc does, so that
    // it is never lost without a sound.
    if (key.unstorable()) return {FormChange::Beep, current_, 0};
    int c = key.first();
    if (c == ch::kEsc) return {FormChange::Beep, current_, 0};
    // Printable ASCII and the national letters and symbols of 128 to 255;
    // 127 is the Del control code.
    if ((c >= 32 && c <= 126) || c >= 128) return Type(static_cast<char>(c));

    if (c == ch::kBackspace) {
        if (position_ == 0) return {};
        // Stepping left first makes the shared delete remove the cell before the cursor.
        --position_;
        return DeleteAtCursor();
    }
    // Control characters and scan codes share one table, so an extended key
    // whose scan code equals a control code acts as that control key.
    if (c == 0) c = key.last();
    switch (c) {
        case scan::kRight:
        case ch::Ctrl('d'):
            Right();
            return {};
        case scan::kLeft:
        case ch::Ctrl('s'):
            Left();
            return {};
        case scan::kHome:
            Home();
            return {};
        case scan::kEnd:
            End();
            return {};
        case scan::kCtrlHome:
            position_ = 0;
            return {};
        case scan::kCtrlEnd:
            // The last cell of the field, wherever the text ends; End looks for the end of the
            // text instead.
            position_ = length() - 1;
            return {};
        case scan::kUp:
        case ch::Ctrl('e'):
            GoToField(current_ == 0 ? 0 : current_ - 1);
            return {};
        case ch::kEnter:
            if (onLastField()) return {FormChange::Finished, current_, 0};
            [[fallthrough]];
        case scan::kDown:
        case ch::Ctrl('x'):
            GoToField(onLastField() ? current_ : current_ + 1);
            return {};
        case scan::kPgUp:
            GoToField(0);
            return {};
        case scan::kPgDn:
            GoToField(fields_.size() - 1);
            return {};
        case scan::kIns:
            insert_ = !insert_;
            return {};
        case scan::kDel:
            return DeleteAtCursor();
        case scan::kCtrlF3:
            text().assign(static_cast<std::size_t>(length()), ' ');
            position_ = 0;
            return RedrawCurrent();
        case scan::kCtrlF4:
            clipboard_ = text();
            return {};
        case scan::kCtrlF5:
            // The copied text may come from a field of another length, so it is fitted again;
            // before any copy the empty clipboard blanks the field.
            text() = Fit(clipboard_, length());
            return RedrawCurrent();
        case scan::kCtrlF6: {
            text() = CentredText(text());
            // Taken before the move, because RedrawCurrent records current_ and would otherwise
            // name the next field.
            const FormUpdate update = RedrawCurrent();
            GoToField(onLastField() ? current_ : current_ + 1);
            return update;
        }
        case scan::kCtrlF10:
            return {FormChange::Finished, current_, 0};
        default:
            return {};
    }
}

FormUpdate FormEditor::Type(char c) {
    const int p = position_;
    FormUpdate update{FormChange::Character, current_, p};
    if (insert_) {
        text().insert(static_cast<std::size_t>(p), 1, c);
        // Drops the last cell, blank or not, to keep the length: X inserted at cell 1 of "ABCD"
        // gives "AXBC".
        text().pop_back();
        update = RedrawCurrent();
    } else {
        text()[static_cast<std::size_t>(p)] = c;
    }
    // At the last cell the cursor stays put, so further typing there overwrites that same cell.
    Right();
    return update;
}

FormUpdate FormEditor::DeleteAtCursor() {
    text().erase(static_cast<std::size_t>(position_), 1);
    text().push_back(' ');
    return RedrawCurrent();
}

void FormEditor::GoToField(std::size_t index) {
    current_ = index;
    position_ = 0;
}

void FormEditor::Right() {
    if (position_ < length() - 1) ++position_;
}

void FormEditor::Left() {
    if (position_ > 0) --position_;
}

void FormEditor::Home() {
    const auto first = text().find_first_not_of(' ');
    position_ = first == std::string::npos ? 0 : static_cast<int>(first);
}

void FormEditor::End() {
    const auto last = text().find_last_not_of(' ');
    // The cell after the last non-blank: 2 for "AB" in 5 cells. A blank or full field gives
    // length, which the next line pulls back to the last cell.
    const int e = last == std::string::npos ? length() : static_cast<int>(last) + 1;
    position_ = e > length() - 1 ? length() - 1 : e;
}

}  // namespace tabulon
