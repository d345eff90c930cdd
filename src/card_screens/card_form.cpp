/*
 * Carries card values into form fields and back, and paints the titles beside them. Card fields
 * are numbered from 1 while the vectors count from 0, so field i sits at index i - 1 in both
 * directions.
 */
#include "card_screens/card_form.hpp"

namespace tabulon {
namespace {

FormField FieldAt(int field, std::string text) {
    return {CardFormRow(field), kCardFormFieldColumn,
            static_cast<std::int16_t>(CardRecord::Width(field)), std::move(text)};
}

}  // namespace

void ClearFormScreen(Console& c, const FormColours& colours) {
    c.SetColours(colours.textFg, colours.textBg);
    c.ClearTextArea();
}

void WriteCardTitles(Console& c, const FieldTitles& titles) {
    for (int i = 1; i <= kFieldCount; ++i)
        c.WriteAt(CardFormRow(i), kCardFormTitleColumn, titles.Title(i));
}

std::vector<FormField> CardFormFields(const CardRecord& values) {
    std::vector<FormField> fields;
    for (int i = 1; i <= kFieldCount; ++i) fields.push_back(FieldAt(i, values.Field(i)));
    return fields;
}

std::vector<FormField> EmptyCardFormFields() {
    std::vector<FormField> fields;
    // The text is a single blank, while the field keeps its full card width.
    for (int i = 1; i <= kFieldCount; ++i) fields.push_back(FieldAt(i, " "));
    return fields;
}

CardRecord CardFromFields(const std::vector<FormField>& fields) {
    CardRecord card;
    // The vector must hold at least kFieldCount entries in card order, as the builders above make
    // it.
    for (int i = 1; i <= kFieldCount; ++i) card.SetField(i, fields[i - 1].text);
    return card;
}

}  // namespace tabulon
