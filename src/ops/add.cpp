// ADD RECORD: an empty form beside the field titles, stored as the next card,
// then "NEXT RECORD ?" for another one.

#include "card_screens/card_form.hpp"
#include "console/message_box.hpp"
#include "form/edit_form.hpp"
#include "ops/operations.hpp"
#include "store/card_append.hpp"
#include "store/title_file.hpp"

namespace tabulon {
namespace {

constexpr const char* kNextRecordPrompt = "    NEXT RECORD ?";

}  // namespace

void AddRecord(Session& s) {
    Console& c = s.console;
    CardStore& store = s.store;
    for (;;) {
        store.Close(Slot::Records);
        store.Close(Slot::Second);
        ClearFormScreen(c, s.colours);

        // Where the card goes and the counter with it; what is refused is
        // refused before the form.
        const AppendPlan plan = PrepareAppend(store, 1);
        const FieldTitles titles = ReadFieldTitles(store);

        WriteCardTitles(c, titles);
        std::vector<FormField> fields = EmptyCardFormFields();
        EditForm(c, s.colours, fields);
        const CardRecord card = CardFromFields(fields);
        // The card and the counter together: a failure stores neither.
        AppendCards(store, plan, {&card, 1});

        if (MessageBox(c, kNextRecordPrompt, kYesNo) != answer::kYes) return;
    }
}

}  // namespace tabulon
