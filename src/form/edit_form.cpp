/*
 * Runs the screen side of a field edit: it draws the fields once, then loops, placing the cursor,
 * waiting for a key, passing it to FormEditor and redrawing only what the returned FormUpdate
 * names. The editor works on its own copy, so the caller's texts stay unchanged until the finish
 * writes them back.
 */
#include "form/edit_form.hpp"

#include "form/form_editor.hpp"

namespace tabulon {
namespace {

void DrawField(Console& console, const FormField& field) {
    console.WriteAt(field.row, field.column, field.text);
}

}  // namespace

void EditForm(Console& console, const FormColours& colours, std::vector<FormField>& fields) {
    console.HideCursor();
    FormEditor editor(fields);
    // The field colours hold for the whole edit: nothing in the loop sets others.
    console.SetColours(colours.fieldFg, colours.fieldBg);
    for (const auto& field : editor.fields()) DrawField(console, field);

    for (;;) {
        const CursorShape shape = editor.insertMode() ? kHalfBlock : kUnderline;
        console.SetCursor(editor.cursorRow(), editor.cursorColumn(), CursorVisibility::Shown,
                          shape.start, shape.stop);
        const FormUpdate update = editor.HandleKey(console.NextKey());
        // Taken from the update, not from the current field, since a key can change one field and
        // move on to the next. The default index 0 is valid because the editor refuses an empty
        // list.
        const FormField& field = editor.fields()[update.field];
        switch (update.change) {
            case FormChange::None:
                break;
            case FormChange::Character:
                console.WriteAt(field.row, field.column + update.position,
                                field.text.substr(static_cast<std::size_t>(update.position), 1));
                break;
            case FormChange::Field:
                DrawField(console, field);
                break;
            case FormChange::Beep:
                console.Beep();
                break;
            case FormChange::Finished:
                // Indexes match because the editor never adds, removes or reorders fields.
                for (std::size_t i = 0; i < fields.size(); ++i)
                    fields[i].text = FinishedText(editor.fields()[i].text);
                console.HideCursor();
                console.SetColours(colours.textFg, colours.textBg);
                return;
        }
    }
}

}  // namespace tabulon
