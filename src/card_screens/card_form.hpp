#pragma once
// The form screen of one card, shared by ADD RECORD and the record edit: the
// thirteen titles at column 6 of rows 6 to 18, each field beside its title
// from column 20, as wide as the card's field. SETUP edits the titles in the
// same rows and column.

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "form/edit_form.hpp"
#include "form/form_colours.hpp"
#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon {

inline constexpr int kCardFormFirstRow = 6;
inline constexpr int kCardFormTitleColumn = 6;
inline constexpr int kCardFormFieldColumn = 20;

// The row of field (or title) 1..13.
constexpr std::int16_t CardFormRow(int field) {
    return static_cast<std::int16_t>(kCardFormFirstRow - 1 + field);
}

// Clears the text area in the text pair, which stays set, leaving the cursor
// at the top left: the opening of every form screen.
void ClearFormScreen(Console& console, const FormColours& colours);

// Writes the titles in the current colours.
void WriteCardTitles(Console& console, const FieldTitles& titles);

// The thirteen fields, starting with the card's values at their full width,
// or each with one blank.
std::vector<FormField> CardFormFields(const CardRecord& values);
std::vector<FormField> EmptyCardFormFields();

// The card holding the edited texts, each fitted to its field.
CardRecord CardFromFields(const std::vector<FormField>& fields);

}  // namespace tabulon
