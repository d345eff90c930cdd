// ADD RECORD: an empty form beside the field titles, stored as the next card,
// then "NEXT RECORD ?" for another one.

#include "base/run_error.hpp"
#include "card_screens/card_form.hpp"
#include "console/message_box.hpp"
#include "form/edit_form.hpp"
#include "ops/operations.hpp"
#include "store/counted_write.hpp"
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

        store.OpenRecords(Slot::Records, kRecordFile, kRecordSize);
        const std::int64_t length = store.Length(Slot::Records);
        const int count = CountRoundedDown(length);

        // A fresh directory has no counter file yet: with an empty record file
        // that means 0. Beside any stored bytes, even a partial card, its
        // absence is an error, so nothing already there is written over.
        std::int16_t counter = 0;
        if (length > 0 || store.Exists(kCounterFile)) {
            store.OpenTextForReading(Slot::Second, kCounterFile);
            counter = store.ReadCounter(Slot::Second);
            store.Close(Slot::Second);
        } else {
            // Made now, holding 0, so that a crash after the first card is
            // written leaves a counter behind the cards, which is handled,
            // rather than cards without a counter, which are refused.
            store.ReplaceCounter(0);
        }

        const FieldTitles titles = ReadFieldTitles(store);

        // Card numbers are 16-bit: a file of 32767 cards has no room for another.
        if (count >= kMaxRecordNumber) Raise(code::kOverflow);
        const int newNumber = count + 1;
        // The counter holds the number of the last card added. One ahead of the
        // file is refused; one behind it would overwrite a card, so the card is
        // appended instead.
        if (counter + 1 > newNumber) Raise(code::kBadRecordNumber);

        WriteCardTitles(c, titles);
        std::vector<FormField> fields = EmptyCardFormFields();
        EditForm(c, s.colours, fields);
        const CardRecord card = CardFromFields(fields);
        // The card and the counter together: a failure stores neither.
        WriteCountedRecords(store, Slot::Records, newNumber, {&card, 1}, counter,
                            static_cast<std::int16_t>(newNumber));

        if (MessageBox(c, kNextRecordPrompt, kYesNo) != answer::kYes) return;
    }
}

}  // namespace tabulon
