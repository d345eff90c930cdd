#pragma once
// The editing state of one EditForm call and its key handling, apart from
// any drawing: HandleKey changes the texts and says what must be redrawn.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/keystroke.hpp"
#include "form/edit_form.hpp"

namespace tabulon {

// What a key asks the screen to show afterwards. The cursor is placed anew
// after every key, so moves and mode changes need no redraw of their own.
enum class FormChange {
    None,
    Character,  // one cell of a field
    Field,      // the whole text of a field
    Beep,
    Finished,
};

struct FormUpdate {
    FormChange change = FormChange::None;
    std::size_t field = 0;  // index into the field list
    int position = 0;       // 0-based cell inside the field, for Character
};

class FormEditor {
  public:
    // Every text is cut or blank-filled to its field's length. An empty list
    // or a field narrower than one cell raises error 5.
    explicit FormEditor(std::vector<FormField> fields);

    FormUpdate HandleKey(const Keystroke& key);

    const std::vector<FormField>& fields() const { return fields_; }
    std::size_t currentField() const { return current_; }
    int position() const { return position_; }  // 0-based cell inside the current field
    int cursorColumn() const { return fields_[current_].column + position_; }
    int cursorRow() const { return fields_[current_].row; }
    bool insertMode() const { return insert_; }
    const std::string& clipboard() const { return clipboard_; }

  private:
    std::string& text() { return fields_[current_].text; }
    int length() const { return fields_[current_].length; }
    bool onLastField() const { return current_ + 1 == fields_.size(); }

    FormUpdate Type(char c);
    FormUpdate DeleteAtCursor();
    FormUpdate RedrawCurrent() const { return {FormChange::Field, current_, 0}; }
    void GoToField(std::size_t index);
    void Right();
    void Left();
    void Home();
    void End();

    std::vector<FormField> fields_;
    std::size_t current_ = 0;
    int position_ = 0;
    bool insert_ = false;
    std::string clipboard_;
};

// A text as the finish returns it: code 0 becomes a blank, trailing blanks go.
std::string FinishedText(std::string_view text);

// The text centred in its own width; an odd spare cell goes to the right.
std::string CentredText(std::string_view text);

}  // namespace tabulon
