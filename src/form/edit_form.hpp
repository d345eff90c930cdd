#pragma once
// The multi-field form editor: all data entry goes through EditForm.

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "form/form_colours.hpp"

namespace tabulon {

struct FormField {
    std::int16_t row = 1;
    std::int16_t column = 1;
    std::int16_t length = 1;
    std::string text;
};

// Edits the texts in place until Enter on the last field or Ctrl+F10. On
// return code 0 has become blank, trailing blanks are gone, the cursor is
// hidden and the text pair is set.
void EditForm(Console& console, const FormColours& colours, std::vector<FormField>& fields);

}  // namespace tabulon
