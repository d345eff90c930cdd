// The form editor fed any fields and any keystrokes. After every key each
// text keeps its field's length and holds only what was there or was typed,
// and the cursor stays inside the current field. EditForm on a headless
// console, given the same keys, ends exactly when the editor says finished
// and hands back the editor's texts in their finished form.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_error.hpp"
#include "console/console.hpp"
#include "console/headless_backend.hpp"
#include "form/edit_form.hpp"
#include "form/form_editor.hpp"
#include "fuzz_input.hpp"
#include "fuzz_target.hpp"

namespace {

using namespace tabulon;

constexpr std::size_t kMaxKeys = 2000;

void Check(bool ok) {
    if (!ok) std::abort();
}

// What a form may hold: printable ASCII and the codes 128 to 255, never a
// control code (the starting texts here are printable ASCII).
bool Storable(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code != 127;
}

std::vector<FormField> FieldsFrom(fuzz::FuzzInput& in) {
    std::vector<FormField> fields(static_cast<std::size_t>(in.Range(0, 13)));
    for (FormField& f : fields) {
        f.length = static_cast<std::int16_t>(in.Range(0, 60));
        f.row = static_cast<std::int16_t>(in.Range(1, 25));
        f.column = static_cast<std::int16_t>(in.Range(1, 80));
        const int n = in.Range(0, 70);
        for (int i = 0; i < n; ++i) f.text += static_cast<char>(in.Range(32, 126));
    }
    return fields;
}

std::vector<Keystroke> KeysFrom(fuzz::FuzzInput& in) {
    std::vector<Keystroke> keys;
    while (!in.empty() && keys.size() < kMaxKeys) {
        const std::uint8_t b = in.Byte();
        keys.push_back(b == 0 ? Keystroke::Extended(in.Byte()) : Keystroke::Char(b));
    }
    return keys;
}

void CheckEditor(const FormEditor& e, const std::vector<FormField>& given) {
    const auto& fields = e.fields();
    Check(fields.size() == given.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Check(fields[i].text.size() == static_cast<std::size_t>(given[i].length));
        Check(fields[i].row == given[i].row && fields[i].column == given[i].column);
        for (char c : fields[i].text) Check(Storable(c));
    }
    Check(e.currentField() < fields.size());
    Check(e.position() >= 0 && e.position() < fields[e.currentField()].length);
    Check(e.cursorColumn() == fields[e.currentField()].column + e.position());
    for (char c : e.clipboard()) Check(Storable(c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::vector<FormField> given = FieldsFrom(in);
    const std::vector<Keystroke> keys = KeysFrom(in);

    bool refused = given.empty();
    for (const FormField& f : given) refused = refused || f.length < 1;
    try {
        FormEditor probe(given);
        Check(!refused);
    } catch (const RunError& e) {
        Check(refused && e.code() == code::kIllegalFunctionCall);
        return 0;
    }

    FormEditor editor(given);
    CheckEditor(editor, given);
    std::size_t used = 0;
    bool finished = false;
    for (const Keystroke& key : keys) {
        ++used;
        const FormUpdate u = editor.HandleKey(key);
        CheckEditor(editor, given);
        Check(u.field < given.size());
        if (u.change == FormChange::Character)
            Check(u.position >= 0 && u.position < given[u.field].length);
        if (u.change == FormChange::Beep) Check(key.first() == ch::kEsc);
        if (u.change == FormChange::Finished) {
            finished = true;
            break;
        }
    }

    // The same keys through the drawing loop.
    HeadlessBackend backend;
    for (std::size_t i = 0; i < used; ++i) {
        Check(ParseKeys(KeyName(keys[i])) == std::vector<Keystroke>{keys[i]});
        backend.Type(KeyName(keys[i]));
    }
    Console console(backend);
    std::vector<FormField> edited = given;
    // A field that runs past column 80 cannot take the cursor everywhere: the
    // console refuses that with error 5, which the caller's screen must avoid.
    bool offScreen = false;
    for (const FormField& f : given) offScreen = offScreen || f.column + f.length - 1 > 80;
    bool returned = false;
    try {
        EditForm(console, FormColours{}, edited);
        returned = true;
    } catch (const ScriptEnded&) {
    } catch (const RunError& e) {
        Check(offScreen && e.code() == code::kIllegalFunctionCall);
        return 0;
    }
    Check(returned == finished);
    if (finished) {
        Check(backend.keysLeft() == 0);
        for (std::size_t i = 0; i < edited.size(); ++i)
            Check(edited[i].text == FinishedText(editor.fields()[i].text));
    }
    return 0;
}
