// SETUP: the thirteen field titles as editable 14-character fields, each with
// a bar beside it as long as the card field it names.

#include <vector>

#include "base/cp437.hpp"
#include "card_screens/card_form.hpp"
#include "console/boxes.hpp"
#include "form/edit_form.hpp"
#include "ops/operations.hpp"
#include "store/title_file.hpp"

namespace tabulon {
namespace {

constexpr int kBarColumn = kCardFormTitleColumn + kTitleWidth;

}  // namespace

void SetupTitles(Session& s) {
    Console& c = s.console;
    CardStore& store = s.store;

    ClearFormScreen(c, s.colours);

    const FieldTitles old = ReadFieldTitles(store, Access::ReadWrite);

    std::vector<FormField> fields;
    for (int k = 1; k <= kFieldCount; ++k) {
        const std::int16_t row = CardFormRow(k);
        c.WriteAt(row, kBarColumn, Run(CardRecord::Width(k), cp437::kLightShade));
        fields.push_back({row, kCardFormTitleColumn, kTitleWidth, old.Title(k)});
    }
    EditForm(c, s.colours, fields);

    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) titles.SetTitle(k, fields[k - 1].text);
    WriteFieldTitles(store, titles);
}

}  // namespace tabulon
